/*
 * Binds line edits on a frame to the columns of one Rede row in the local file and keeps two
 * copies of the values: the ones last read or written and the ones on screen. load reads the row,
 * typing updates the screen copy and turns editing on, post writes only the columns that differ,
 * and cancel restores the stored copy. The m_showing flag keeps setText calls made by the code
 * from counting as typing.
 */
#include "ProfileEditor.h"

#include "storage/LocalParameters.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

ProfileEditor::ProfileEditor(QFrame *panel) : QObject(panel)
{
    addEdit(panel, "DBEdit1", "Label9", QStringLiteral("Endereço"), 10, 29, 10, 50, 121, QStringLiteral("Endereco"),
            30);
    addEdit(panel, "DBEdit2", "Label11", QStringLiteral("Instância/Porta"), 133, 29, 133, 50, 121,
            QStringLiteral("Instancia_Porta"), 35);
    addEdit(panel, "DBEdit3", "Label10", QStringLiteral("Usuário"), 10, 98, 10, 119, 121, QStringLiteral("Usuario"),
            10);
    QLineEdit *senha = addEdit(panel, "DBEdit5", "Label12", QStringLiteral("Senha"), 133, 98, 133, 119, 121,
                               QStringLiteral("Senha"), 15);
    senha->setEchoMode(QLineEdit::Password); // a secret is never shown in clear
    addEdit(panel, "DBEdit4", "Label13", QStringLiteral("Nome do Banco"), 10, 166, 10, 184, 98,
            QStringLiteral("Nome_Banco"), 20);
    // Both branch edits map to Cod_Filial, so addEdit puts the second one into the first one's
    // Field and the two always show the same text.
    addEdit(panel, "DBEdit7", "Label2", QStringLiteral("Filial 1"), 114, 166, 114, 184, 38,
            QStringLiteral("Cod_Filial"), 2);
    addEdit(panel, "DBEdit8", "Label24", QStringLiteral("Filial 2"), 158, 166, 158, 184, 38,
            QStringLiteral("Cod_Filial"), 2);
    QLineEdit *terminal = addEdit(panel, "DBEdit6", "Label5", QStringLiteral("Terminal"), 200, 166, 202, 184, 53,
                                  QStringLiteral("Cod_Terminal"), 9);
    digitsOnly(terminal);

    auto *nav = new QFrame(panel);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    nav->setGeometry(9, 222, 240, 32);
    auto *layout = new QHBoxLayout(nav);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit = new QPushButton(QStringLiteral("Editar"), nav);
    m_edit->setObjectName(QStringLiteral("DBNavigator1Edit"));
    m_post = new QPushButton(QStringLiteral("Gravar"), nav);
    m_post->setObjectName(QStringLiteral("DBNavigator1Post"));
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), nav);
    m_cancel->setObjectName(QStringLiteral("DBNavigator1Cancel"));
    for (QPushButton *b : {m_edit, m_post, m_cancel})
        layout->addWidget(b);
    connect(m_edit, &QPushButton::clicked, this, &ProfileEditor::edit);
    connect(m_cancel, &QPushButton::clicked, this, &ProfileEditor::cancel);
    // Before any load the connection name is empty, so db() is not valid and Edit starts disabled.
    setEditing(false);
}

QLineEdit *ProfileEditor::addEdit(QFrame *panel, const char *name, const char *labelName, const QString &caption,
                                  int lx, int ly, int x, int y, int w, const QString &column, int maxLength)
{
    auto *label = new QLabel(caption, panel);
    label->setObjectName(QLatin1String(labelName));
    label->move(lx, ly);
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, w, 21);
    edit->setMaxLength(maxLength);
    connect(edit, &QLineEdit::textChanged, this, [this, column, edit] { onTyped(column, edit); });
    // An edit for a column that is already listed joins that column's Field instead of adding a
    // new one, so m_fields has one entry per column.
    for (Field &f : m_fields) {
        if (f.column == column) {
            f.edits << edit;
            return edit;
        }
    }
    m_fields.append({column, {edit}});
    return edit;
}

// Looked up by name on every use with open set to false, so the editor never opens the connection
// itself.
QSqlDatabase ProfileEditor::db() const { return QSqlDatabase::database(m_connection, false); }

void ProfileEditor::load(const QString &connectionName, const QString &profileId)
{
    m_connection = connectionName;
    m_profileId = profileId;
    m_stored.clear();
    m_rowLoaded = false;
    // Rede counts as readable when this probe query runs, even if the table has no rows.
    m_redeReadable = LocalParameters::forwardOnly(db()).exec(QStringLiteral("select ID from Rede limit 1"));
    bool numeric = false;
    // A profileId that is not a whole number, such as an empty string, means Geral names no
    // profile; a value like "3" parses and is used as given.
    profileId.toLongLong(&numeric);
    m_pointGeral = !numeric;
    if (m_pointGeral) {
        QSqlQuery first = LocalParameters::forwardOnly(db());
        // min(ID) of an empty table is NULL, so an empty Rede falls back to ID 1.
        const bool hasRow =
            first.exec(QStringLiteral("select min(ID) from Rede")) && first.next() && !first.value(0).isNull();
        m_profileId = hasRow ? first.value(0).toString() : QStringLiteral("1");
    }
    QSqlQuery q = LocalParameters::forwardOnly(db());
    if (m_redeReadable && q.exec(QStringLiteral("select * from Rede Where ID = ") + m_profileId) && q.next()) {
        m_rowLoaded = true;
        for (const Field &f : m_fields) {
            const QVariant v = q.value(f.column);
            // Only the columns bound to edits are kept, and a NULL column is stored as an empty
            // string.
            m_stored.insert(f.column, v.isNull() ? QString() : v.toString());
        }
    }
    m_current = m_stored;
    setEditing(false);
    showValues();
}

void ProfileEditor::showValues()
{
    m_showing = true;
    for (const Field &f : m_fields) {
        for (QLineEdit *e : f.edits)
            e->setText(m_current.value(f.column));
    }
    m_showing = false;
}

void ProfileEditor::setEditing(bool editing)
{
    m_editing = editing;
    const bool usable = db().isValid() && m_redeReadable;
    m_edit->setEnabled(usable && !editing);
    m_post->setEnabled(editing);
    m_cancel->setEnabled(editing);
}

void ProfileEditor::onTyped(const QString &column, QLineEdit *source)
{
    if (m_showing)
        return;
    m_current.insert(column, source->text());
    // Both branch edits show the one column.
    m_showing = true;
    for (const Field &f : m_fields) {
        if (f.column != column)
            continue;
        for (QLineEdit *e : f.edits) {
            if (e != source)
                e->setText(source->text());
        }
    }
    m_showing = false;
    // The first keystroke after a load starts editing, but only while Edit is available.
    if (!m_editing && m_edit->isEnabled())
        setEditing(true);
}

void ProfileEditor::edit()
{
    if (m_edit->isEnabled())
        setEditing(true);
}

void ProfileEditor::post()
{
    if (!m_editing)
        return;
    LocalParameters::ColumnValues changed;
    for (const Field &f : m_fields) {
        // For example, if only Endereco differs from its stored value, changed holds that single
        // pair and no other column is passed to writeProfile.
        if (m_current.value(f.column) != m_stored.value(f.column))
            changed.append({f.column, m_current.value(f.column)});
    }
    LocalParameters file(db());
    file.writeProfile(m_profileId, changed, m_rowLoaded);
    // Once a write has carried changes, the row is treated as present, so a later post passes
    // true.
    m_rowLoaded = m_rowLoaded || !changed.isEmpty();
    if (m_pointGeral) {
        file.pointDefaultProfileAt(m_profileId);
        m_pointGeral = false;
    }
    m_stored = m_current;
    setEditing(false);
}

void ProfileEditor::cancel()
{
    m_current = m_stored;
    showValues();
    setEditing(false);
}
