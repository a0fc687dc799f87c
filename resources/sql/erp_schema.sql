-- The store ERP's tables that the module reads (and the two Movimento
-- columns it writes), in SQL Server types. Runs unchanged on SQL Server
-- (sqlcmd or Management Studio) and on the embedded store.

CREATE TABLE Filiais (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Codigo int not null,
  Inativo bit not null default 0,
  Bloqueado bit not null default 0,
  Nome varchar(60) not null default '',
  Razao_Social varchar(60) null,
  Endereco varchar(60) null,
  Numero varchar(10) null,
  Bairro varchar(40) null,
  Fone varchar(20) null,
  Fax varchar(20) null,
  Cidade varchar(40) null,
  UF varchar(2) null,
  CEP varchar(9) null,
  CNPJ varchar(18) null,
  Inscricao_Estadual varchar(20) null,
  Inscricao_Municipal varchar(20) null
);
CREATE INDEX IX_Filiais_Codigo ON Filiais (Codigo);
GO

CREATE TABLE Funcionarios (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Codigo int not null,
  Apelido varchar(30) not null default '',
  Nome varchar(60) not null default '',
  Senha varchar(30) null,
  Inativo bit not null default 0
);
CREATE INDEX IX_Funcionarios_Codigo ON Funcionarios (Codigo);
GO

CREATE TABLE QN_Perfil (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Cod_Perfil int not null,
  Nome varchar(40) not null default '',
  Vendedor bit not null default 0,
  Administrador bit not null default 0,
  Abrir_Modulo_Agrupamento_Seq bit not null default 0,
  Visualiza_Agrupamento_Seq bit not null default 0,
  Reemprime_Agrupamento_Seq bit not null default 0,
  Visualiza_Param_Agrupamento_Seq bit not null default 0
);
GO

CREATE TABLE QN_Usuarios (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Codigo int not null,
  Perfil int not null
);
CREATE INDEX IX_QN_Usuarios_Codigo ON QN_Usuarios (Codigo);
GO

CREATE TABLE QN_Filiais_Permitidas (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Cod_Filial int not null,
  Cod_Usuario varchar(10) not null
);
GO

CREATE TABLE QN_Parametros_Impressoras (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Ordem_Filial int not null,
  Computador varchar(60) not null,
  Impressora_Agrupamento varchar(255) not null default '',
  Exibe_Preview bit not null default 0
);
GO

CREATE TABLE Cli_For (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Codigo bigint not null,
  Nome varchar(60) not null default '',
  Tipo varchar(20) null,
  Fantasia varchar(60) null,
  Endereco varchar(60) null,
  Numero varchar(10) null,
  Bairro varchar(40) null,
  Cidade varchar(40) null,
  Estado varchar(2) null,
  Cep varchar(9) null,
  Fone_1 varchar(20) null,
  Fone_2 varchar(20) null,
  Rua_Proxima_1 varchar(60) null,
  Rua_Proxima_2 varchar(60) null,
  Fisica_Juridica varchar(1) not null default 'F',
  CPF varchar(14) null,
  CNPJ varchar(18) null,
  RG_IE varchar(20) null
);
CREATE INDEX IX_Cli_For_Codigo ON Cli_For (Codigo);
GO

CREATE TABLE Unidades_Venda (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Nome varchar(5) not null
);
GO

CREATE TABLE Prod_Serv (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Codigo varchar(20) not null,
  Nome varchar(50) not null,
  Peso_Bruto decimal(18,4) not null default 0,
  Ordem_Unidade_Venda int null
);
CREATE INDEX IX_Prod_Serv_Codigo ON Prod_Serv (Codigo);
GO

CREATE TABLE Financeiro_Contas (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Ordem_Caixa int null
);
GO

CREATE TABLE Movimento (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Ordem_Filial int not null,
  Sequencia int not null,
  Data datetime not null,
  Tipo_Operacao varchar(3) not null,
  Preco_Final_Somado decimal(18,2) not null default 0,
  Qtde_Total_Prod decimal(18,4) not null default 0,
  Peso_Final decimal(18,4) null,
  Desconto_Valor_Somado decimal(18,2) not null default 0,
  Ordem_Financeiro int null,
  Ordem_Cli_For int null,
  Ordem_Vendedor1 int null,
  Ordem_Vendedor2 int null default 0, -- NULL in some stores' older rows: not grouped
  Efetivado_Financeiro bit not null default 0,
  Data_Efetivado_Financeiro datetime null,
  Desefetivado_Financeiro bit not null default 0,
  Desefetivado_Estoque bit not null default 0,
  Referencia_Interna varchar(20) not null default '',
  Observacao varchar(255) null
);
CREATE INDEX IX_Movimento_Vendedor ON Movimento (Ordem_Vendedor1, Ordem_Vendedor2);
CREATE INDEX IX_Movimento_Filial_Sequencia ON Movimento (Ordem_Filial, Sequencia);
CREATE INDEX IX_Movimento_Referencia_Interna ON Movimento (Referencia_Interna);
CREATE INDEX IX_Movimento_Filial_Efetivado ON Movimento (Ordem_Filial, Data_Efetivado_Financeiro);
CREATE INDEX IX_Movimento_Filial_Data ON Movimento (Ordem_Filial, Data);
GO

CREATE TABLE Movimento_Prod_Serv (
  Ordem int identity(1,1) PRIMARY KEY not null,
  Ordem_Movimento int not null,
  Ordem_Prod_Serv int not null,
  Linha_Excluida bit not null default 0,
  Quantidade decimal(18,4) not null default 0,
  Preco_Unitario decimal(18,4) not null default 0,
  Preco_Total_Sem_Desconto decimal(18,2) not null default 0,
  Desconto_Valor decimal(18,2) not null default 0,
  Preco_Final decimal(18,2) not null default 0,
  Utilizou_Preco_Promocional bit not null default 0
);
CREATE INDEX IX_Movimento_Prod_Serv_Movimento ON Movimento_Prod_Serv (Ordem_Movimento);
GO
