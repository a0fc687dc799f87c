#pragma once

#include <QString>

// The store connection fields of the chosen local profile (Rede row).
struct ConnectionProfile {
    QString endereco;       // host name or address
    QString instanciaPorta; // a number is a port, anything else an instance name
    QString usuario;
    QString senha;
    QString nomeBanco;

    // The parameters' server text is address + "\" + instance or port.
    static ConnectionProfile fromServer(const QString &servidor, const QString &usuario, const QString &senha,
                                        const QString &nomeBanco)
    {
        const qsizetype slash = servidor.indexOf(QLatin1Char('\\'));
        return {slash < 0 ? servidor : servidor.left(slash), slash < 0 ? QString() : servidor.mid(slash + 1), usuario,
                senha, nomeBanco};
    }
};
