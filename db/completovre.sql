-- Objects of the statistics database, run by the script runner when start-up
-- creates the database. SQL Server dialect.

-- The configuration of the statistics database: one row per key.
CREATE TABLE TA_CONFIGURACION (
  Clave NVARCHAR(100) NOT NULL PRIMARY KEY,
  Valor NVARCHAR(1000) NULL,
  ValorAux NVARCHAR(1000) NULL DEFAULT (''),
  Grupo NVARCHAR(50) NULL,
  PoliticaNegocio BIT NOT NULL DEFAULT (0)
)
GO
