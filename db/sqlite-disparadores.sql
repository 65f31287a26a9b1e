-- SQLite only: the views the program writes into pass their rows on to
-- their tables (SQL Server updates single-table views by itself).

CREATE TRIGGER V_TA_Cajas_insertar INSTEAD OF INSERT ON V_TA_Cajas
BEGIN
  INSERT INTO TA_CAJAS (IdCajas, Descripcion) VALUES (NEW.IdCajas, NEW.Descripcion);
END;

CREATE TRIGGER V_TA_Cajas_modificar INSTEAD OF UPDATE ON V_TA_Cajas
BEGIN
  UPDATE TA_CAJAS SET IdCajas = NEW.IdCajas, Descripcion = NEW.Descripcion WHERE IdCajas = OLD.IdCajas;
END;

CREATE TRIGGER V_TA_Cajas_borrar INSTEAD OF DELETE ON V_TA_Cajas
BEGIN
  DELETE FROM TA_CAJAS WHERE IdCajas = OLD.IdCajas;
END;

CREATE TRIGGER V_MA_ARTICULOS_insertar INSTEAD OF INSERT ON V_MA_ARTICULOS
BEGIN
  INSERT INTO MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra, CodigoBarraDUN, UD_TTE,
    CodigoBarra1, CodigoBarra2, CodigoBarra3, CodigoBarra4, UMCB1, UMCB2, UMCB3, UMCB4,
    IdUnidad, CodigoArtProveedor, CuentaProveedor, IdRubro, IdFamilia, IdTipo, TalleDefault,
    UsaSerie, UsaLote, Exento, Suspendido, Moneda, Costo, Precio1, Precio2, Precio3, Precio4,
    Precio5, Precio6, Precio7, Precio8, Impuestos, PuntoPedido, UnidadNegocio)
  VALUES (NEW.IdArticulo, NEW.Descripcion, NEW.CodigoBarra, NEW.CodigoBarraDUN, NEW.UD_TTE,
    NEW.CodigoBarra1, NEW.CodigoBarra2, NEW.CodigoBarra3, NEW.CodigoBarra4,
    NEW.UMCB1, NEW.UMCB2, NEW.UMCB3, NEW.UMCB4,
    NEW.IdUnidad, NEW.CodigoArtProveedor, NEW.CuentaProveedor, NEW.IdRubro, NEW.IdFamilia,
    NEW.IdTipo, NEW.TalleDefault,
    COALESCE(NEW.UsaSerie, 0), COALESCE(NEW.UsaLote, 0), COALESCE(NEW.Exento, 0),
    COALESCE(NEW.Suspendido, 0), COALESCE(NEW.Moneda, '1'), NEW.Costo, NEW.Precio1, NEW.Precio2,
    NEW.Precio3, NEW.Precio4, NEW.Precio5, NEW.Precio6, NEW.Precio7, NEW.Precio8,
    NEW.Impuestos, NEW.PuntoPedido, NEW.UnidadNegocio);
END;

CREATE TRIGGER V_MA_ARTICULOS_modificar INSTEAD OF UPDATE ON V_MA_ARTICULOS
BEGIN
  UPDATE MA_ARTICULOS SET IdArticulo = NEW.IdArticulo, Descripcion = NEW.Descripcion,
    CodigoBarra = NEW.CodigoBarra, CodigoBarraDUN = NEW.CodigoBarraDUN, UD_TTE = NEW.UD_TTE,
    CodigoBarra1 = NEW.CodigoBarra1, CodigoBarra2 = NEW.CodigoBarra2,
    CodigoBarra3 = NEW.CodigoBarra3, CodigoBarra4 = NEW.CodigoBarra4,
    UMCB1 = NEW.UMCB1, UMCB2 = NEW.UMCB2, UMCB3 = NEW.UMCB3, UMCB4 = NEW.UMCB4,
    IdUnidad = NEW.IdUnidad, CodigoArtProveedor = NEW.CodigoArtProveedor,
    CuentaProveedor = NEW.CuentaProveedor, IdRubro = NEW.IdRubro, IdFamilia = NEW.IdFamilia,
    IdTipo = NEW.IdTipo, TalleDefault = NEW.TalleDefault, UsaSerie = NEW.UsaSerie,
    UsaLote = NEW.UsaLote, Exento = NEW.Exento, Suspendido = NEW.Suspendido, Moneda = NEW.Moneda,
    Costo = NEW.Costo, Precio1 = NEW.Precio1, Precio2 = NEW.Precio2, Precio3 = NEW.Precio3,
    Precio4 = NEW.Precio4, Precio5 = NEW.Precio5, Precio6 = NEW.Precio6, Precio7 = NEW.Precio7,
    Precio8 = NEW.Precio8, Impuestos = NEW.Impuestos, PuntoPedido = NEW.PuntoPedido,
    UnidadNegocio = NEW.UnidadNegocio
  WHERE IdArticulo = OLD.IdArticulo;
END;

CREATE TRIGGER V_MA_ARTICULOS_borrar INSTEAD OF DELETE ON V_MA_ARTICULOS
BEGIN
  DELETE FROM MA_ARTICULOS WHERE IdArticulo = OLD.IdArticulo;
END;

CREATE TRIGGER V_MA_PRECIOS_insertar INSTEAD OF INSERT ON V_MA_PRECIOS
BEGIN
  INSERT INTO MA_PRECIOS (IdLista, Nombre, IdArticulo, IdArticuloProveedor, IdUnidad, TipoLista,
    IdMoneda, ConIVA, Costo, Precio1, Precio2, Precio3, Precio4, Precio5, Precio6, Precio7,
    Precio8, Impuestos, fhofertadesde, fhofertahasta, FhDtoDesde, FhDtoHasta,
    Dto4, Dto5, Dto6, Dto7, Dto8, Dto9, Rec1, Rec2, Rec3)
  VALUES (NEW.IdLista, NEW.Nombre, NEW.IdArticulo, NEW.IdArticuloProveedor, NEW.IdUnidad,
    COALESCE(NEW.TipoLista, 'V'), COALESCE(NEW.IdMoneda, '1'), COALESCE(NEW.ConIVA, 0),
    NEW.Costo, NEW.Precio1, NEW.Precio2, NEW.Precio3, NEW.Precio4, NEW.Precio5, NEW.Precio6,
    NEW.Precio7, NEW.Precio8, NEW.Impuestos, NEW.fhofertadesde, NEW.fhofertahasta,
    NEW.FhDtoDesde, NEW.FhDtoHasta, NEW.Dto4, NEW.Dto5, NEW.Dto6, NEW.Dto7, NEW.Dto8, NEW.Dto9,
    NEW.Rec1, NEW.Rec2, NEW.Rec3);
END;

CREATE TRIGGER V_MA_PRECIOS_modificar INSTEAD OF UPDATE ON V_MA_PRECIOS
BEGIN
  UPDATE MA_PRECIOS SET IdLista = NEW.IdLista, Nombre = NEW.Nombre, IdArticulo = NEW.IdArticulo,
    IdArticuloProveedor = NEW.IdArticuloProveedor, IdUnidad = NEW.IdUnidad,
    TipoLista = NEW.TipoLista, IdMoneda = NEW.IdMoneda, ConIVA = NEW.ConIVA, Costo = NEW.Costo,
    Precio1 = NEW.Precio1, Precio2 = NEW.Precio2, Precio3 = NEW.Precio3, Precio4 = NEW.Precio4,
    Precio5 = NEW.Precio5, Precio6 = NEW.Precio6, Precio7 = NEW.Precio7, Precio8 = NEW.Precio8,
    Impuestos = NEW.Impuestos, fhofertadesde = NEW.fhofertadesde,
    fhofertahasta = NEW.fhofertahasta, FhDtoDesde = NEW.FhDtoDesde, FhDtoHasta = NEW.FhDtoHasta,
    Dto4 = NEW.Dto4, Dto5 = NEW.Dto5, Dto6 = NEW.Dto6, Dto7 = NEW.Dto7, Dto8 = NEW.Dto8,
    Dto9 = NEW.Dto9, Rec1 = NEW.Rec1, Rec2 = NEW.Rec2, Rec3 = NEW.Rec3
  WHERE ID = OLD.ID;
END;

CREATE TRIGGER V_MA_PRECIOS_borrar INSTEAD OF DELETE ON V_MA_PRECIOS
BEGIN
  DELETE FROM MA_PRECIOS WHERE ID = OLD.ID;
END;

CREATE TRIGGER V_MV_FALTANTES_insertar INSTEAD OF INSERT ON V_MV_FALTANTES
BEGIN
  INSERT INTO MV_FALTANTES (FechaHora, IdArticulo, Descripcion, Usuario)
  VALUES (NEW.FechaHora, NEW.IdArticulo, NEW.Descripcion, NEW.Usuario);
END;

CREATE TRIGGER V_MV_FALTANTES_borrar INSTEAD OF DELETE ON V_MV_FALTANTES
BEGIN
  DELETE FROM MV_FALTANTES WHERE ID = OLD.ID;
END;
