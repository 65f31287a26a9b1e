-- Statistics database: the suite's configuration table, read and written by
-- start-up (time-out and the like). SQL Server dialect.

CREATE TABLE TA_CONFIGURACION (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  Clave NVARCHAR(100) NOT NULL,
  Valor NVARCHAR(1000) NULL,
  ValorAux NVARCHAR(1000) NULL DEFAULT (''),
  Grupo NVARCHAR(50) NULL,
  PoliticaNegocio BIT NOT NULL DEFAULT (0),
  Descripcion NVARCHAR(255) NULL
)
GO
CREATE INDEX IX_TA_CONFIGURACION_Clave ON TA_CONFIGURACION (Clave)
GO
