-- Optional indexes for a store's SQL Server, run once by the store's IT person
-- (Marvendo itself never alters the ERP's tables). The first lets every
-- terminal's poll read only today's sales of its branch instead of the
-- branch's whole history; the second does the same for the days the sequence
-- consultation screen asks for, and the third finds a sale's attendance
-- without reading every grouped sequence. Safe to run again: each does
-- nothing when its index is there.
IF NOT EXISTS (SELECT 1 FROM sys.indexes
               WHERE name = 'IX_Movimento_Filial_Efetivado' AND object_id = OBJECT_ID('dbo.Movimento'))
    CREATE NONCLUSTERED INDEX IX_Movimento_Filial_Efetivado
        ON dbo.Movimento (Ordem_Filial, Data_Efetivado_Financeiro);
GO
UPDATE STATISTICS dbo.Movimento IX_Movimento_Filial_Efetivado;
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes
               WHERE name = 'IX_Movimento_Filial_Data' AND object_id = OBJECT_ID('dbo.Movimento'))
    CREATE NONCLUSTERED INDEX IX_Movimento_Filial_Data
        ON dbo.Movimento (Ordem_Filial, Data);
GO
UPDATE STATISTICS dbo.Movimento IX_Movimento_Filial_Data;
GO
IF OBJECT_ID('dbo.QN_Agrupamento_Sequencias') IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM sys.indexes
                   WHERE name = 'IX_QN_Agrupamento_Sequencias_Filial_Sequencia'
                     AND object_id = OBJECT_ID('dbo.QN_Agrupamento_Sequencias'))
    CREATE NONCLUSTERED INDEX IX_QN_Agrupamento_Sequencias_Filial_Sequencia
        ON dbo.QN_Agrupamento_Sequencias (Cod_Filial, Sequencia);
GO
