-- The terminal's local parameters file, as the executable carries it.
CREATE TABLE Rede (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Endereco VARCHAR (30),
    Instancia_Porta VARCHAR (35),
    Usuario VARCHAR (10),
    Senha VARCHAR (15),
    Nome_Banco VARCHAR (20),
    Time VARCHAR (10),
    Descricao VARCHAR (50),
    Cod_Filial VARCHAR (2),
    Endereco2 VARCHAR (30),
    Instancia_Porta2 VARCHAR (35),
    Usuario2 VARCHAR (10),
    Senha2 VARCHAR (15),
    Nome_Banco2 VARCHAR (20),
    Cod_Filial2 VARCHAR (2),
    Endereco3 VARCHAR (30),
    Instancia_Porta3 VARCHAR (35),
    Usuario3 VARCHAR (10),
    Senha3 VARCHAR (15),
    Nome_Banco3 VARCHAR (20),
    Cod_Filial3 VARCHAR (2),
    Rede_Padrao Integer,
    Coluna_Codigo_XLS VARCHAR (10),
    Campo_Codigo_Orvaline VARCHAR (30),
    Coluna_Preco_XLS VARCHAR (10),
    Tabela_Preco_Orvaline VARCHAR (30),
    Diretorio_Padrao VARCHAR (60),
    Filial VARCHAR (2),
    Cod_Terminal Int,
    Status_Terminal Int,
    Atualiza_Banco BOOLEAN
);

CREATE TABLE Geral (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Usar_Rede_Padrao Integer,
    ID_Rede_Padrao Integer,
    Senha_Desenvolvedor VARCHAR(20),
    Estilo_Estacao varchar(30),
    Servidor BOOLEAN
);

CREATE TABLE Scripts (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Descricao VARCHAR (100),
    Script TEXT,
    Data_Execucao DATETIME
);

CREATE TABLE Parametros_GravaFotos (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Diretorio_Origem VARCHAR (200),
    Diretorio_Destino VARCHAR (200),
    Largura Integer,
    Altura Integer
);

CREATE TABLE Comandos_Executados (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Comando VARCHAR (100),
    Data_Hora DATETIME,
    Retorno VARCHAR (100)
);

-- One profile for a store server on this computer; the installer sets the
-- branch, the terminal number and the login on the "Configurações" tab.
INSERT INTO Rede (ID, Endereco, Instancia_Porta, Usuario, Senha, Nome_Banco, Descricao, Cod_Filial, Rede_Padrao)
VALUES (1, 'localhost', '1433', 'sa', '', 'Orv_Real', 'Servidor da loja', '1', 1);

INSERT INTO Geral (ID, Usar_Rede_Padrao, ID_Rede_Padrao, Estilo_Estacao, Servidor)
VALUES (1, 1, 1, 'Padrao', 0);
