-- Optional index for a store's SQL Server, run once by the store's IT person
-- (Marvendo itself never alters the ERP's tables). It lets every terminal's
-- poll read only today's sales of its branch instead of the branch's whole
-- history. Safe to run again: it does nothing when the index is there.
IF NOT EXISTS (SELECT 1 FROM sys.indexes
               WHERE name = 'IX_Movimento_Filial_Efetivado' AND object_id = OBJECT_ID('dbo.Movimento'))
    CREATE NONCLUSTERED INDEX IX_Movimento_Filial_Efetivado
        ON dbo.Movimento (Ordem_Filial, Data_Efetivado_Financeiro);
GO
UPDATE STATISTICS dbo.Movimento IX_Movimento_Filial_Efetivado;
GO
