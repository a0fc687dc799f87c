#pragma once

#include "storage/FilialInfo.h"

#include <QString>

struct OperadorInfo {
    QString Ordem;
    QString Senha;
    QString Codigo;
    bool Administrador = false;
    bool Abrir_Modulo_Agrupamento_Seq = false;
    bool Reemprime_Agrupamento_Seq = false;
    bool Visualiza_Param_Agrupamento_Seq = false;
};

// The process-wide state of the terminal; read and written on the UI thread.
// All texts start empty and all flags false.
struct SessaoTerminal {
    // connection
    QString Servidor;
    QString Usuario;
    QString Senha;
    QString Nome_Banco;
    QString ID_Rede_Padrao;
    // terminal
    QString Cod_Filial;
    QString Cod_Terminal;
    QString Nome_Computador;
    QString Versao_Modulo;
    QString Instancia_Terminal; // this run's stamp on its register row
    bool Ping_OK = false;
    // branch
    FilialInfo Filial;
    // printing
    QString Impressora_Agrupamento;
    QString Exibe_Preview;
    QString Impressora_Padrao;
    // operator
    OperadorInfo Operador;
    // attendance in progress
    int Ultima_Qtde_Sequencias = 0;
    bool Modo_Finalizar = false;
    // report state
    bool Imprime_Rodape = false;
    // consultation selection
    QString Operador_Atendimento;
    QString Obs_Atendimento;
};
