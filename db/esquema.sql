-- Hotel database: guests, reservations, rooms, the code tables the editor
-- checks, the administration tables of start-up and the catalogue the
-- lookups and price routine read. SQL Server dialect; on SQLite it goes
-- through the T-SQL translator. Coded columns hold the 4-character key form.

-- Reference tables -------------------------------------------------------

CREATE TABLE TA_ESTADOS (
  Codigo VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE TABLE TA_CONDIVA (
  Codigo VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL,
  Abreviatura VARCHAR(4) NULL
)
GO
CREATE TABLE TA_TIPODOCUMENTO (
  Codigo VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO

-- Guests, rooms and reservations -----------------------------------------

CREATE TABLE H_HUESPED (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  NroDocumento NVARCHAR(20) NOT NULL,
  Nombre NVARCHAR(100) NULL,
  Telefonos NVARCHAR(50) NULL,
  Domicilio NVARCHAR(100) NULL,
  Localidad NVARCHAR(50) NULL,
  CPostal NVARCHAR(10) NULL,
  IdProvincia VARCHAR(4) NULL,
  idCondIva VARCHAR(4) NULL,
  TipoDocumento VARCHAR(4) NULL,
  email NVARCHAR(100) NULL,
  CONSTRAINT UQ_H_HUESPED_NroDocumento UNIQUE (NroDocumento)
)
GO
CREATE INDEX IX_H_HUESPED_Nombre ON H_HUESPED (Nombre)
GO
CREATE TABLE H_TA_TIPOHABITACION (
  idtipo VARCHAR(4) NOT NULL PRIMARY KEY,
  descripcion NVARCHAR(50) NOT NULL,
  Capacidad INT NOT NULL DEFAULT (1)
)
GO
CREATE TABLE H_MA_HABITACIONES (
  IdHabitacion VARCHAR(4) NOT NULL PRIMARY KEY,
  Nombre NVARCHAR(50) NOT NULL,
  IdTipo VARCHAR(4) NULL,
  IdEstado VARCHAR(2) NOT NULL DEFAULT ('L'),
  Piso INT NULL,
  Capacidad INT NULL,
  Precio MONEY NULL,
  Observaciones NVARCHAR(255) NULL
)
GO
CREATE TABLE H_RESERVAS (
  IdReserva INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  Fecha DATETIME NOT NULL DEFAULT (getdate()),
  NroDocumento NVARCHAR(20) NOT NULL,
  Desde DATETIME NOT NULL,
  Hasta DATETIME NOT NULL,
  Estado VARCHAR(2) NOT NULL,
  Cantidad INT NOT NULL DEFAULT (1),
  Observaciones NVARCHAR(255) NULL,
  Usuario NVARCHAR(50) NULL
)
GO
CREATE INDEX IX_H_RESERVAS_NroDocumento ON H_RESERVAS (NroDocumento)
GO
CREATE TABLE H_RESERVAS_DET (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  IdReserva INT NOT NULL,
  IdHabitacion VARCHAR(4) NOT NULL,
  Cantidad INT NOT NULL DEFAULT (1),
  Precio MONEY NULL,
  Finalizada BIT NOT NULL DEFAULT (0)
)
GO
CREATE INDEX IX_H_RESERVAS_DET_IdReserva ON H_RESERVAS_DET (IdReserva)
GO
-- One row per reserved room: what the delete guard and the reservations
-- grid of the guest editor read.
CREATE VIEW VT_RESERVAS AS
SELECT R.IdReserva, R.Fecha, R.Desde, R.Hasta, R.NroDocumento, H.Nombre,
       D.IdHabitacion, M.Nombre AS Habitacion, D.Cantidad, R.Estado,
       D.Finalizada, R.Observaciones
FROM H_RESERVAS R
INNER JOIN H_RESERVAS_DET D ON D.IdReserva = R.IdReserva
LEFT OUTER JOIN H_HUESPED H ON H.NroDocumento = R.NroDocumento
LEFT OUTER JOIN H_MA_HABITACIONES M ON M.IdHabitacion = D.IdHabitacion
GO
CREATE VIEW H_VT_HABITACIONES AS
SELECT M.IdHabitacion, M.Nombre, T.descripcion AS Tipo, M.Piso, M.Capacidad,
       M.Precio, M.IdEstado,
       CASE M.IdEstado WHEN 'L' THEN 'Libre' WHEN 'O' THEN 'Ocupada'
            WHEN 'R' THEN 'Reservada' WHEN 'M' THEN 'Mantenimiento'
            ELSE 'Fuera de servicio' END AS Estado,
       M.Observaciones
FROM H_MA_HABITACIONES M
LEFT OUTER JOIN H_TA_TIPOHABITACION T ON T.idtipo = M.IdTipo
GO

-- Administration ----------------------------------------------------------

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
CREATE TABLE ta_usuarios (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  Nombre NVARCHAR(50) NOT NULL,
  NombreCompleto NVARCHAR(100) NULL,
  Unegocio VARCHAR(4) NULL,
  verproforma BIT NOT NULL DEFAULT (0),
  Activo BIT NOT NULL DEFAULT (1),
  CONSTRAINT UQ_ta_usuarios_Nombre UNIQUE (Nombre)
)
GO
CREATE TABLE TA_MENU (
  Clave NVARCHAR(20) NOT NULL PRIMARY KEY,
  Nombre NVARCHAR(100) NOT NULL,
  Proceso NVARCHAR(100) NULL,
  Padre NVARCHAR(20) NULL,
  Orden INT NULL
)
GO
CREATE TABLE TA_TAREAS (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  USUARIO NVARCHAR(50) NOT NULL,
  TAREA NVARCHAR(20) NOT NULL
)
GO
CREATE TABLE Control_Acceso (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  Maquina NVARCHAR(50) NULL,
  Usuario NVARCHAR(50) NULL,
  Formulario NVARCHAR(100) NULL,
  Tarea NVARCHAR(100) NULL,
  Ingreso VARCHAR(20) NULL,
  NombreUsuario NVARCHAR(50) NULL
)
GO
CREATE TABLE AUX_ERR (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  Proceso NVARCHAR(100) NULL,
  Fecha VARCHAR(20) NULL,
  Error INT NULL,
  Descripcion NVARCHAR(250) NULL,
  SQL NTEXT NULL,
  PC NVARCHAR(50) NULL,
  Usuario NVARCHAR(50) NULL
)
GO
CREATE TABLE TA_CONFIG_FORM (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  FORMULARIO NVARCHAR(100) NOT NULL,
  USUARIO NVARCHAR(50) NOT NULL,
  TIPOOBJETO NVARCHAR(50) NULL,
  NOMBRE NVARCHAR(50) NOT NULL,
  PROPIEDAD NVARCHAR(50) NULL,
  DATAFIELD NVARCHAR(50) NULL,
  VALOR NTEXT NULL
)
GO
CREATE INDEX IX_TA_CONFIG_FORM ON TA_CONFIG_FORM (FORMULARIO, USUARIO, NOMBRE)
GO
CREATE TABLE TA_CAJAS (
  IdCajas VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_Cajas AS
SELECT IdCajas, Descripcion FROM TA_CAJAS
GO

-- Code tables of the lookups ---------------------------------------------

CREATE TABLE TA_UNIDADNEGOCIO (
  Codigo VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_UnidadNegocio AS
SELECT Codigo, Descripcion FROM TA_UNIDADNEGOCIO
GO
CREATE TABLE TA_DEPOSITO (
  IdDeposito VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL,
  UnidadNegocio VARCHAR(4) NULL
)
GO
CREATE VIEW V_TA_DEPOSITO AS
SELECT IdDeposito, Descripcion, UnidadNegocio FROM TA_DEPOSITO
GO
CREATE TABLE TA_RUBROS (
  IdRubro VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_RUBROS AS
SELECT IdRubro, Descripcion FROM TA_RUBROS
GO
CREATE TABLE TA_UNIDAD (
  IdUnidad VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_UNIDAD AS
SELECT IdUnidad, Descripcion FROM TA_UNIDAD
GO
CREATE TABLE TA_TIPOARTICULO (
  IdTipo VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_TipoArticulo AS
SELECT IdTipo, Descripcion FROM TA_TIPOARTICULO
GO
CREATE TABLE TA_FAMILIAS (
  IdFamilia VARCHAR(10) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_FAMILIAS AS
SELECT IdFamilia, Descripcion FROM TA_FAMILIAS
GO
CREATE TABLE TA_BANCOS (
  IdBanco VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_Bancos AS
SELECT IdBanco, Descripcion FROM TA_BANCOS
GO
CREATE TABLE TA_VENDEDORES (
  IdVendedor VARCHAR(4) NOT NULL PRIMARY KEY,
  Nombre NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_VENDEDORES AS
SELECT IdVendedor, Nombre FROM TA_VENDEDORES
GO
CREATE TABLE TA_TECNICOS (
  IdTecnico VARCHAR(4) NOT NULL PRIMARY KEY,
  Nombre NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_Tecnicos AS
SELECT IdTecnico, Nombre FROM TA_TECNICOS
GO
CREATE TABLE TA_TAREASTECNICAS (
  IdTarea VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW V_TA_Tareas AS
SELECT IdTarea, Descripcion FROM TA_TAREASTECNICAS
GO
CREATE TABLE MA_MANTENIMIENTOS (
  Codigo VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(100) NOT NULL
)
GO
CREATE VIEW V_MA_MANTENIMIENTOS AS
SELECT Codigo, Descripcion FROM MA_MANTENIMIENTOS
GO
CREATE TABLE TA_COMPROBANTES (
  Codigo VARCHAR(4) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE VIEW VT_TA_Cpte AS
SELECT Codigo, Descripcion FROM TA_COMPROBANTES
GO
CREATE TABLE TA_CCOSTO (
  Codigo VARCHAR(10) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO
CREATE TABLE MA_POSICIONES (
  IdPosicion VARCHAR(10) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(50) NOT NULL
)
GO

-- Clients, suppliers, contacts, addresses -----------------------------------

CREATE TABLE MA_CLIENTES (
  Codigo VARCHAR(10) NOT NULL PRIMARY KEY,
  Razon_Social NVARCHAR(100) NOT NULL,
  Contacto NVARCHAR(100) NULL,
  Numero_Documento NVARCHAR(20) NULL,
  Domicilio NVARCHAR(100) NULL,
  Localidad NVARCHAR(50) NULL,
  IdProvincia VARCHAR(4) NULL,
  idCondIva VARCHAR(4) NULL,
  Telefono NVARCHAR(50) NULL,
  Email NVARCHAR(100) NULL,
  Codigo_Sucursal VARCHAR(6) NULL,
  Dada_De_Baja BIT NOT NULL DEFAULT (0)
)
GO
CREATE VIEW VT_CLIENTES AS
SELECT Codigo, Razon_Social, Contacto, Numero_Documento, Domicilio, Localidad,
       IdProvincia, idCondIva, Telefono, Email, Dada_De_Baja
FROM MA_CLIENTES
GO
-- The clients as the recipients' lookups read them, with their branch.
CREATE VIEW VT_CLIENTESvs AS
SELECT Codigo, Razon_Social, Contacto, Numero_Documento, Domicilio, Localidad,
       IdProvincia, idCondIva, Telefono, Email, Codigo_Sucursal, Dada_De_Baja
FROM MA_CLIENTES
GO
CREATE TABLE MA_PROVEEDORES (
  Codigo VARCHAR(10) NOT NULL PRIMARY KEY,
  Razon_Social NVARCHAR(100) NOT NULL,
  Contacto NVARCHAR(100) NULL,
  Numero_Documento NVARCHAR(20) NULL,
  Domicilio NVARCHAR(100) NULL,
  Localidad NVARCHAR(50) NULL,
  Telefono NVARCHAR(50) NULL,
  Dada_De_Baja BIT NOT NULL DEFAULT (0)
)
GO
CREATE VIEW VT_PROVEEDORES AS
SELECT Codigo, Razon_Social, Contacto, Numero_Documento, Domicilio, Localidad,
       Telefono, Dada_De_Baja
FROM MA_PROVEEDORES
GO
CREATE TABLE MA_CONTACTOS (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  Nombre_y_Apellido NVARCHAR(100) NOT NULL,
  Domicilio NVARCHAR(100) NULL,
  Localidad NVARCHAR(50) NULL,
  Telefono NVARCHAR(50) NULL
)
GO
CREATE TABLE MA_DESTINATARIOS (
  Cliente VARCHAR(4) NOT NULL,
  Codigo VARCHAR(16) NOT NULL,
  Sucursal VARCHAR(6) NOT NULL,
  Nombre NVARCHAR(100) NOT NULL,
  Domicilio NVARCHAR(100) NULL,
  CONSTRAINT PK_MA_DESTINATARIOS PRIMARY KEY (Cliente, Codigo, Sucursal)
)
GO
CREATE TABLE MAPINFO_LOCALIDADES (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  LOCALIDAD NVARCHAR(50) NOT NULL,
  PARTIDO NVARCHAR(50) NULL,
  Cod_postal NVARCHAR(10) NULL
)
GO
CREATE TABLE MAPINFO_CALLES (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  STREET NVARCHAR(100) NOT NULL,
  LOCALIDAD NVARCHAR(50) NULL
)
GO
CREATE VIEW VT_MAPINFO_CALLES AS
SELECT STREET, LOCALIDAD FROM MAPINFO_CALLES
GO
CREATE TABLE MA_EMAIL (
  Evento NVARCHAR(50) NOT NULL PRIMARY KEY,
  Asunto NVARCHAR(100) NULL,
  Destinatarios NVARCHAR(255) NULL
)
GO
CREATE VIEW V_MA_EMAIL AS
SELECT Evento, Asunto, Destinatarios FROM MA_EMAIL
GO

-- Accounts and exchange rates ------------------------------------------------

CREATE TABLE MA_CUENTAS (
  Codigo VARCHAR(20) NOT NULL PRIMARY KEY,
  CodigoOpcional VARCHAR(20) NULL,
  Descripcion NVARCHAR(100) NOT NULL,
  Titulo BIT NOT NULL DEFAULT (0),
  TipoVista VARCHAR(2) NULL,
  Nivel INT NULL
)
GO
CREATE TABLE ta_cotizacion (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  fecha_hora DATETIME NOT NULL,
  Moneda1 MONEY NULL,
  Moneda2 MONEY NULL,
  Moneda3 MONEY NULL,
  Moneda4 MONEY NULL,
  Moneda5 MONEY NULL
)
GO
CREATE INDEX IX_ta_cotizacion_fecha_hora ON ta_cotizacion (fecha_hora)
GO

-- Articles, prices, stock and shortages ---------------------------------------

CREATE TABLE MA_ARTICULOS (
  IdArticulo VARCHAR(25) NOT NULL PRIMARY KEY,
  Descripcion NVARCHAR(100) NOT NULL,
  CodigoBarra VARCHAR(30) NULL,
  CodigoBarraDUN VARCHAR(30) NULL,
  UD_TTE VARCHAR(4) NULL,
  CodigoBarra1 VARCHAR(30) NULL,
  CodigoBarra2 VARCHAR(30) NULL,
  CodigoBarra3 VARCHAR(30) NULL,
  CodigoBarra4 VARCHAR(30) NULL,
  UMCB1 VARCHAR(4) NULL,
  UMCB2 VARCHAR(4) NULL,
  UMCB3 VARCHAR(4) NULL,
  UMCB4 VARCHAR(4) NULL,
  IdUnidad VARCHAR(4) NULL,
  CodigoArtProveedor VARCHAR(25) NULL,
  CuentaProveedor VARCHAR(10) NULL,
  IdRubro VARCHAR(4) NULL,
  IdFamilia VARCHAR(10) NULL,
  IdTipo VARCHAR(4) NULL,
  TalleDefault VARCHAR(1) NULL,
  UsaSerie BIT NOT NULL DEFAULT (0),
  UsaLote BIT NOT NULL DEFAULT (0),
  Exento BIT NOT NULL DEFAULT (0),
  Suspendido BIT NOT NULL DEFAULT (0),
  Moneda VARCHAR(4) NULL DEFAULT ('1'),
  Costo MONEY NULL,
  Precio1 MONEY NULL,
  Precio2 MONEY NULL,
  Precio3 MONEY NULL,
  Precio4 MONEY NULL,
  Precio5 MONEY NULL,
  Precio6 MONEY NULL,
  Precio7 MONEY NULL,
  Precio8 MONEY NULL,
  Impuestos MONEY NULL,
  PuntoPedido DECIMAL(18,4) NULL,
  UnidadNegocio VARCHAR(4) NULL
)
GO
CREATE INDEX IX_MA_ARTICULOS_CodigoBarra ON MA_ARTICULOS (CodigoBarra)
GO
CREATE INDEX IX_MA_ARTICULOS_Descripcion ON MA_ARTICULOS (Descripcion)
GO
-- Every code the article search tries has its index.
CREATE INDEX IX_MA_ARTICULOS_CodigoBarraDUN ON MA_ARTICULOS (CodigoBarraDUN)
GO
CREATE INDEX IX_MA_ARTICULOS_CodigoBarra1 ON MA_ARTICULOS (CodigoBarra1)
GO
CREATE INDEX IX_MA_ARTICULOS_CodigoBarra2 ON MA_ARTICULOS (CodigoBarra2)
GO
CREATE INDEX IX_MA_ARTICULOS_CodigoBarra3 ON MA_ARTICULOS (CodigoBarra3)
GO
CREATE INDEX IX_MA_ARTICULOS_CodigoBarra4 ON MA_ARTICULOS (CodigoBarra4)
GO
CREATE INDEX IX_MA_ARTICULOS_Proveedor ON MA_ARTICULOS (CodigoArtProveedor, CuentaProveedor)
GO
CREATE VIEW V_MA_ARTICULOS AS
SELECT IdArticulo, Descripcion, CodigoBarra, CodigoBarraDUN, UD_TTE,
       CodigoBarra1, CodigoBarra2, CodigoBarra3, CodigoBarra4,
       UMCB1, UMCB2, UMCB3, UMCB4, IdUnidad, CodigoArtProveedor, CuentaProveedor,
       IdRubro, IdFamilia, IdTipo, TalleDefault, UsaSerie, UsaLote, Exento,
       Suspendido, Moneda, Costo, Precio1, Precio2, Precio3, Precio4, Precio5,
       Precio6, Precio7, Precio8, Impuestos, PuntoPedido, UnidadNegocio
FROM MA_ARTICULOS
GO
CREATE TABLE MA_STOCK (
  IdArticulo VARCHAR(25) NOT NULL,
  IdDeposito VARCHAR(4) NOT NULL,
  Stock DECIMAL(18,4) NOT NULL DEFAULT (0),
  CONSTRAINT PK_MA_STOCK PRIMARY KEY (IdArticulo, IdDeposito)
)
GO
-- The lookups' article view: with its family and stock summed over deposits.
-- The stock is summed per row shown, through the stock key, so that a search
-- that shows a few rows never sums the whole stock table first.
CREATE VIEW VT_MA_ARTICULOS AS
SELECT A.IdArticulo, A.Descripcion, A.CodigoBarra, A.IdUnidad, A.IdRubro,
       R.Descripcion AS Rubro, A.Moneda, A.Costo, A.Precio1, A.Precio2, A.Precio3,
       A.Precio4, A.Precio5, A.Precio6, A.Precio7, A.Precio8, A.Exento, A.Suspendido,
       A.PuntoPedido,
       COALESCE((SELECT SUM(S.Stock) FROM MA_STOCK S WHERE S.IdArticulo = A.IdArticulo), 0) AS Stock
FROM MA_ARTICULOS A
LEFT OUTER JOIN TA_RUBROS R ON R.IdRubro = A.IdRubro
GO
CREATE VIEW STK_MA_ARTICULOS AS
SELECT A.IdArticulo, A.Descripcion, A.CodigoBarra, A.IdUnidad, A.Costo,
       A.Precio1, A.Precio2, A.Precio3, A.Precio4, A.Precio5, A.Precio6, A.Precio7,
       A.Precio8, A.Suspendido, S.IdDeposito AS Deposito, S.Stock, A.PuntoPedido
FROM MA_ARTICULOS A
INNER JOIN MA_STOCK S ON S.IdArticulo = A.IdArticulo
GO
CREATE TABLE MA_PRECIOS (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  IdLista VARCHAR(4) NOT NULL,
  Nombre NVARCHAR(100) NULL,
  IdArticulo VARCHAR(25) NOT NULL,
  IdArticuloProveedor VARCHAR(25) NULL,
  IdUnidad VARCHAR(4) NULL,
  TipoLista VARCHAR(1) NOT NULL DEFAULT ('V'),
  IdMoneda VARCHAR(4) NULL DEFAULT ('1'),
  ConIVA BIT NOT NULL DEFAULT (0),
  Costo MONEY NULL,
  Precio1 MONEY NULL,
  Precio2 MONEY NULL,
  Precio3 MONEY NULL,
  Precio4 MONEY NULL,
  Precio5 MONEY NULL,
  Precio6 MONEY NULL,
  Precio7 MONEY NULL,
  Precio8 MONEY NULL,
  Impuestos MONEY NULL,
  fhofertadesde DATETIME NULL,
  fhofertahasta DATETIME NULL,
  FhDtoDesde DATETIME NULL,
  FhDtoHasta DATETIME NULL,
  Dto4 FLOAT NULL,
  Dto5 FLOAT NULL,
  Dto6 FLOAT NULL,
  Dto7 FLOAT NULL,
  Dto8 FLOAT NULL,
  Dto9 FLOAT NULL,
  Rec1 FLOAT NULL,
  Rec2 FLOAT NULL,
  Rec3 FLOAT NULL
)
GO
CREATE INDEX IX_MA_PRECIOS_Articulo ON MA_PRECIOS (IdArticulo, IdLista)
GO
CREATE INDEX IX_MA_PRECIOS_Proveedor ON MA_PRECIOS (IdArticuloProveedor, IdLista)
GO
CREATE VIEW V_MA_PRECIOS AS
SELECT ID, IdLista, Nombre, IdArticulo, IdArticuloProveedor, IdUnidad, TipoLista,
       IdMoneda, ConIVA, Costo, Precio1, Precio2, Precio3, Precio4, Precio5,
       Precio6, Precio7, Precio8, Impuestos, fhofertadesde, fhofertahasta,
       FhDtoDesde, FhDtoHasta, Dto4, Dto5, Dto6, Dto7, Dto8, Dto9, Rec1, Rec2, Rec3
FROM MA_PRECIOS
GO
-- The price routine's view: list prices with the article's own flags.
CREATE VIEW VT_MA_PRECIOS_ARTICULOS AS
SELECT P.ID, P.IdLista, P.TipoLista, P.IdArticulo, A.Descripcion, P.IdArticuloProveedor,
       P.IdUnidad, P.IdMoneda, A.Exento, P.ConIVA, P.Costo, P.Precio1, P.Precio2,
       P.Precio3, P.Precio4, P.Precio5, P.Precio6, P.Precio7, P.Precio8, P.Impuestos,
       P.fhofertadesde, P.fhofertahasta, P.FhDtoDesde, P.FhDtoHasta,
       P.Dto4, P.Dto5, P.Dto6, P.Dto7, P.Dto8, P.Dto9, P.Rec1, P.Rec2, P.Rec3
FROM MA_PRECIOS P
INNER JOIN MA_ARTICULOS A ON A.IdArticulo = P.IdArticulo
GO
CREATE TABLE MV_FALTANTES (
  ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY,
  FechaHora DATETIME NULL,
  IdArticulo VARCHAR(25) NOT NULL,
  Descripcion NVARCHAR(100) NULL,
  Usuario NVARCHAR(50) NULL
)
GO
CREATE VIEW V_MV_FALTANTES AS
SELECT ID, FechaHora, IdArticulo, Descripcion, Usuario FROM MV_FALTANTES
GO
