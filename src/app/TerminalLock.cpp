/*
 * Keeps one running program per data folder by holding a process lock on a file there for the
 * program's life, then tidies the terminal's register rows once the store is open. take() must
 * succeed first: it takes the lock and makes a fresh random stamp for this run. settleRegister()
 * gives the session that stamp and reads every register row of the terminal number. It deletes the
 * rows TerminalRegister::settle calls stale, judged against the previous run's stamp read back
 * from a file in the data folder. Only then does it write this run's stamp to that file, and it
 * reports rows of other computers to the person.
 */
#include "TerminalLock.h"

#include "platform/DataPaths.h"
#include "platform/ProcessLock.h"
#include "session/SessaoTerminal.h"
#include "signin/TerminalRegister.h"
#include "storage/DbError.h"
#include "storage/DbQuery.h"
#include "ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

namespace {

// The stamp of the last run that may have registered this terminal.
QString stampFile() { return DataPaths::root() + QStringLiteral("Terminal.stamp"); }

// Gives an empty string when the stamp file cannot be opened, as on a folder's first run, and
// settle then receives no previous stamp.
QString readStamp()
{
    QFile f(stampFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // trimmed() drops the newline that writeStamp appends.
    return QString::fromLatin1(f.readAll().trimmed());
}

bool writeStamp(const QString &stamp)
{
    // QSaveFile writes to a temporary file and replaces the stamp only on commit, so a failed
    // write leaves the previous run's stamp in place.
    QSaveFile f(stampFile());
    const QByteArray data = stamp.toLatin1() + '\n';
    // The && chain stops at the first failure, so a short write is never committed and the old
    // file stays.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

} // namespace

TerminalLock::TerminalLock() = default;
TerminalLock::~TerminalLock() = default;

bool TerminalLock::take()
{
    // A second call keeps the existing lock and its stamp rather than making a new one.
    if (held())
        return true;
    // The folder may not exist yet, as with a new --pasta-dados, and the lock file cannot be
    // created without it.
    QDir().mkpath(DataPaths::root());
    m_file = std::make_unique<ProcessLock>(DataPaths::terminalLockFile());
    if (!m_file->tryLock())
        return false;
    // The stamp is made only after the lock is won, and never again while it is held.
    m_stamp = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return true;
}

bool TerminalLock::held() const { return m_file && m_file->isLocked(); }

QCoro::Task<> TerminalLock::settleRegister(DbQuery &q, SessaoTerminal &s, QWidget *window,
                                           std::function<void(const QString &)> log)
{
    // Set before the early return, so the session carries this run's stamp even when the register
    // is left alone.
    s.Instancia_Terminal = m_stamp;
    // Without the lock, another program may own this folder's rows, and without a terminal number
    // there are no rows to look up.
    if (!held() || s.Cod_Terminal.isEmpty())
        co_return;
    TerminalRegister::Settled settled;
    try {
        q.close();
        q.clearSql();
        q.addSql(TerminalRegister::lookup(s.Cod_Terminal));
        co_await q.openTask();
        QList<TerminalRegister::Row> rows;
        for (q.first(); !q.eof(); q.next())
            rows.append({q.text(QStringLiteral("Ordem")), q.text(QStringLiteral("Cod_Filial")),
                         q.text(QStringLiteral("Cod_Usuario")), q.text(QStringLiteral("Computador")),
                         q.text(QStringLiteral("Instancia"))});
        // settle weighs the rows against this run's stamp, the stamp from the file, the computer's
        // name and the branch.
        settled = TerminalRegister::settle(rows, {m_stamp, readStamp(), s.Nome_Computador, s.Cod_Filial});
        // Rows are deleted one at a time; a failure part-way jumps to the catch, and the stamp
        // file is then not rewritten.
        for (const QString &ordem : settled.staleOrdens) {
            q.close();
            q.clearSql();
            q.addSql(TerminalRegister::deleteRow(ordem));
            co_await q.executeTask();
        }
    } catch (const std::exception &e) {
        // The last run's stamp stays on file: its row is still known as ours.
        const auto *db = dynamic_cast<const DbError *>(&e);
        if (log)
            log(QStringLiteral("Não foi possível conferir o registro do terminal: ")
                + (db ? db->message() : QString::fromLocal8Bit(e.what())));
        co_return;
    }
    // From now on a row left behind is this run's.
    if (!writeStamp(m_stamp) && log)
        log(QStringLiteral("Não foi possível gravar a marca deste terminal em %1.").arg(stampFile()));
    // The notice goes both to the log and to a message box over the window.
    if (!settled.others.isEmpty()) {
        const QString text = TerminalRegister::notice(s.Cod_Terminal, settled.others);
        if (log)
            log(text);
        Messages::info(window, text);
    }
}
