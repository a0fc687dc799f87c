#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QFrame;
class QLineEdit;
class QPushButton;

// The "Configurações" tab's edit surface over the chosen Rede row: data-aware
// edits with Edit, Post and Cancel. A posted change is used from the next start.
class ProfileEditor : public QObject {
    Q_OBJECT
public:
    explicit ProfileEditor(QFrame *panel);

    // Shows the row whose ID is profileId (none: the edits stay empty).
    // When profileId names no profile (Geral missing, empty or NULL), the
    // first profile row, or a new row 1, is shown, and posting it also makes
    // Geral name it. Edit is offered whenever the file's Rede table can be read.
    void load(const QString &connectionName, const QString &profileId);

    void edit();
    void post(); // throws DbError when the file refuses the write
    void cancel();
    bool isEditing() const { return m_editing; }

private:
    struct Field {
        QString column;
        QList<QLineEdit *> edits;
    };
    QLineEdit *addEdit(QFrame *panel, const char *name, const char *labelName, const QString &caption, int lx, int ly,
                       int x, int y, int w, const QString &column, int maxLength);
    void showValues();
    void setEditing(bool editing);
    void onTyped(const QString &column, QLineEdit *source);

    QSqlDatabase db() const;
    QString m_connection; // the local file's connection, looked up when used
    QString m_profileId;
    bool m_rowLoaded = false;
    bool m_redeReadable = false;
    bool m_pointGeral = false; // Geral names no profile: a post makes it name this one
    bool m_editing = false;
    bool m_showing = false;
    QList<Field> m_fields;
    QHash<QString, QString> m_stored;  // column -> value in the file
    QHash<QString, QString> m_current; // column -> value on screen
    QPushButton *m_edit = nullptr;
    QPushButton *m_post = nullptr;
    QPushButton *m_cancel = nullptr;
};
