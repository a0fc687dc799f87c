// The baseline: an empty Qt window shown and painted, then the process ends.
#include "FirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 535);
    const EndAfterFirstPaint end(&window);
    window.show();
    return app.exec();
}
