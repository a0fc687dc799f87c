#pragma once

#include <QString>

// The branch row of Filiais that the terminal works for.
struct FilialInfo {
    QString Ordem;
    QString Nome;
    QString Razao_Social;
    QString Endereco;
    QString Numero;
    QString Bairro;
    QString Fone;
    QString Fax;
    QString Cidade;
    QString UF;
    QString CEP;
    QString CNPJ;
    QString Inscricao_Estadual;
    QString Inscricao_Municipal;
};
