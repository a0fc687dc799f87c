#pragma once

#include <QString>

// The store connection fields of the chosen local profile (Rede row).
struct ConnectionProfile {
    QString endereco;       // host name or address
    QString instanciaPorta; // a number is a port, anything else an instance name
    QString usuario;
    QString senha;
    QString nomeBanco;
};
