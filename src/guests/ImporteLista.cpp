// The guest editor's article price routine: the price of an article for a
// price list or a price class at a voucher date, with offers, currency,
// taxes, the supplier's discounts and surcharges and the caller's surcharge.
#include "guests/ImporteLista.h"

#include "core/Ajustes.h"
#include "core/BusquedasCatalogo.h"
#include "core/Configuracion.h"
#include "core/Globales.h"
#include "core/Servicios.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "guests/FrmEditHuespedcfg.h"
#include "platform/Componentes.h"
#include "platform/Dialogos.h"
#include "platform/Utilidades.h"
#include "platform/VentanaEspera.h"
#include "util/ErroresEjecucion.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

namespace tamblor {

namespace {

const QString kRutina = QStringLiteral("ImporteLista");
const QString kErrorCarga = QStringLiteral("Error de Carga!!!");
const QString kAvisoOperador = QStringLiteral("Aviso al operador");
const QString kNoExiste = QStringLiteral("El Artículo informado no existe!!!");

bool EsSi(const QString& valor) { return valor.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0; }

// Amount arithmetic: a result an amount cannot hold is an overflow, never a
// wrapped or undefined value.
Moneda AMonto(double v) {
  // An empty optional from the conversion means the double does not fit an amount, and it is
  // raised as the overflow error instead of being returned.
  const auto m = Moneda::DesdeDoubleAlPar(v);
  if (!m) throw ErrorEjecucion(kErrDesbordamiento);
  return *m;
}

Moneda Mas(Moneda a, Moneda b) {
  Moneda r;
  // The compiler builtin stores the wrapped sum and reports whether it wrapped. The wrapped value
  // is never returned, because the throw replaces it.
  if (__builtin_add_overflow(a.diezmilesimos, b.diezmilesimos, &r.diezmilesimos))
    throw ErrorEjecucion(kErrDesbordamiento);
  return r;
}

Moneda Menos(Moneda a, Moneda b) {
  Moneda r;
  if (__builtin_sub_overflow(a.diezmilesimos, b.diezmilesimos, &r.diezmilesimos))
    throw ErrorEjecucion(kErrDesbordamiento);
  return r;
}

// The product of two amounts, rounded to four decimals, halves to even.
Moneda Por(Moneda a, Moneda b) {
  // Both amounts are in ten-thousandths, so the product is in units of 10^-8, and the 128-bit type
  // holds any product of two 64-bit values. For example, 1.5 × 2.25 is 15000 × 22500 = 337500000,
  // and dividing by 10000 gives 33750, which is 3.375.
  const __int128 p = static_cast<__int128>(a.diezmilesimos) * b.diezmilesimos;
  __int128 q = p / 10000;
  const __int128 r = p % 10000;
  // Division truncates toward zero, so the remainder carries the product's sign. A positive excess
  // rounds up, a negative one rounds down, and an exact half goes to the even neighbour. For
  // example, p = 25000 gives 2 and p = 35000 gives 4.
  if (r > 5000 || (r == 5000 && q % 2 != 0)) ++q;
  else if (r < -5000 || (r == -5000 && q % 2 != 0)) --q;
  // The range is checked after rounding, since rounding can push a quotient at the edge past 64
  // bits.
  if (q > INT64_MAX || q < INT64_MIN) throw ErrorEjecucion(kErrDesbordamiento);
  return Moneda{static_cast<int64_t>(q)};
}

QString ColumnaPrecio(int clase) {
  // Class 0 reads the cost column and class 3 reads PRECIO3. No range check is done here, because
  // the routine validates the class before it calls this.
  return clase == 0 ? QStringLiteral("COSTO") : QStringLiteral("PRECIO%1").arg(clase);
}

// The configured offer class; 0 (none) unless it is a class 1 to 8.
int ClaseOferta(const QString& texto) {
  bool ok = false;
  // Surrounding blanks are trimmed, so " 3 " gives 3. Non-numeric text, or a number such as 9,
  // gives 0.
  const int n = texto.trimmed().toInt(&ok);
  return ok && n >= 1 && n <= 8 ? n : 0;
}

// A recordset that is not open counts as having no row, so callers need no separate openness
// check.
bool HayFila(const Recordset& rs) { return rs.Abierto() && !rs.Eof(); }

// A column of the row the recordset stands on; Null when there is no row
// or no such column (the article view has no discount columns).
Variante ValorColumna(const Recordset& rs, const QString& columna) {
  if (!HayFila(rs) || !rs.TieneCampo(columna)) return Variante::Nulo();
  return rs.Fields(columna).Value();
}

Moneda ComoMonto(const Variante& v) {
  const Variante valor = gUtil().ValorNoNulo(v);
  // Null is mapped first. A value that then reads Empty becomes a zero amount, and anything else
  // is converted.
  return valor.EsEmpty() ? Moneda{} : valor.AMoneda();
}

// Opens a read-only recordset; a failing statement becomes the error.
void Abrir(const QString& sql, Recordset& rs) {
  AccesoDatos& cn = gConexion();
  // The error list is cleared first, so LanzarPrimero raises only an error left by this statement,
  // inside the caller's step, where the routine's trap handles it.
  cn.ConexionADO().Errors().Clear();
  cn.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
  cn.ConexionADO().Errors().LanzarPrimero();
}

// Fifteen significant digits in general format, so 12.5 prints as "12.5", with no trailing zeros.
QString TextoDoble(double v) { return QString::number(v, 'g', 15); }

// A date and time as the wall clock shows it, in milliseconds: dates are
// compared as the values they hold, with no time-zone work on every call.
std::optional<qint64> Momento(const QDateTime& f) {
  if (!f.isValid()) return std::nullopt;
  // Julian day × 86,400,000 plus the milliseconds since midnight. A later day always compares
  // larger, and the time orders moments within a day.
  return f.date().toJulianDay() * 86400000 + f.time().msecsSinceStartOfDay();
}

std::optional<qint64> Momento(const Variante& v) {
  if (v.tipo() == Variante::Tipo::Texto) {
    // The voucher's usual forms first: dd/mm/yyyy with an optional time.
    static const QRegularExpression dmy(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const auto m = dmy.match(v.ATexto());
    if (m.hasMatch()) {
      // Day comes first: text with 5 then 3 reads as day 5 of month 3. Absent time groups capture
      // empty text, which reads as 0, so a bare date means midnight.
      const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
      const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
      // An impossible value, such as day 31 of month 2, gives no moment rather than falling
      // through to the general conversion.
      if (!d.isValid() || !t.isValid()) return std::nullopt;
      return d.toJulianDay() * 86400000 + t.msecsSinceStartOfDay();
    }
  }
  // Non-text values, and text in any other form, go through the variant's own date conversion.
  return Momento(v.AFecha());
}

}  // namespace

Moneda FrmEditHuespedcfg::ImporteSinAlicIva(Moneda Importe, double Alic) {
  // The amount is divided by 1 + rate/100, so 121 at rate 21 gives 100.
  if (Alic == 0) return Importe;
  return AMonto(Importe.ADouble() / (Alic / 100.0 + 1.0));
}

Moneda FrmEditHuespedcfg::ImportePorcentajeDto(Moneda Importe, double PorcDto) {
  // This returns amount × percentage / 100, for example 200 at 15 gives 30. It serves both
  // discounts and surcharges.
  if (PorcDto == 0 || Importe.diezmilesimos == 0) return {};
  return AMonto(Importe.ADouble() * PorcDto / 100.0);
}

Moneda FrmEditHuespedcfg::ImporteLista(const QString& IdLista, int& ClasePR, const QString& CodArticulo,
                                       bool& TieneIVA, Moneda& PrecioConIVA, const QString& TipoLista, double TasaIVA,
                                       QString& FechaCPte, double MPorcRecargo, const QString& MonedaCpte,
                                       QString& CodArtPro, Moneda& Precio_Lista, bool esproveedores,
                                       GrillaPrecio* MsFlexGrid, bool SinMensajeError) {
  const Utilidades& u = gUtil();
  Moneda precio{};
  // Once set, either by a step's trap answer or by the routine itself, every later step is
  // skipped, and the price reached so far is returned.
  bool fin = false;
  // Every statement runs under the routine's trap: 4 repeats it, 5 goes on
  // with the next, any other answer ends the routine with the price so far.
  const Manejador manejador = [](const Error& e) { return gUtil().TratarError(e, -1, kRutina); };
  auto paso = [&](const std::function<void()>& f) {
    // A false result from EjecutarPaso means the trap chose to end the routine.
    if (!fin && !EjecutarPaso(f, manejador)) fin = true;
  };

  Recordset rs;  // the list's row, or the article's
  bool hayFila = false;
  QString tabla, condicion, columna, monedaArticulo;
  bool exento = false;
  double tasa = 0;
  const int oferta = ClaseOferta(claseOferta_);
  const bool conLista = !IdLista.isEmpty();
  // The code is padded to width 25 and its apostrophes are doubled for the SQL literals below.
  auto codigoArticulo = [&] { return DuplicarApostrofes(u.FormatearCodigo(CodArticulo.trimmed(), 25)); };
  auto cotizacion = [&](const QString& moneda) {
    QString m = moneda;
    return ObtenerCotizacion(m, FechaCPte);
  };

  paso([&] {
    // The date is written back through the reference, so the caller also sees a date taken from
    // the server clock, in the dd/mm/yyyy form Momento parses first.
    if (FechaCPte.isEmpty()) FechaCPte = FechaServidor().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  });
  paso([&] {
    // A blank code ends the routine with a zero price and no message.
    if (CodArticulo.trimmed().isEmpty()) fin = true;
  });
  // The configuration flags are read again on every call, into members that later steps test.
  paso([&] { compraImporteListaBruto_ = EsSi(Cfg(QStringLiteral("CompraImporteListaBruto"))); });
  paso([&] { compraSoloLoDeLista_ = EsSi(Cfg(QStringLiteral("CompraSoloLoDeLista"))); });
  paso([&] { preciosFinales_ = EsSi(Cfg(QStringLiteral("PreciosFinales"))); });
  paso([&] { clase2ConIVA_ = EsSi(Cfg(QStringLiteral("Clase2ConIVA"))); });
  paso([&] { maestroArticuloConIVA_ = EsSi(Cfg(QStringLiteral("MaestroArticuloConIVA"))); });
  paso([&] { CodArtPro.clear(); });
  paso([&] {
    // A zero rate leaves tasa at 0, so the VAT removal below returns the price unchanged.
    if (TasaIVA != 0) tasa = TasaIVA;
  });
  paso([&] {
    if (ClasePR >= 0 && ClasePR <= 8) return;
    MsgBox(QStringLiteral("La Clase de Precio informada no es válida!!! (Debe ser de 1 a 8) y 0 para el costo"),
           mb::Critical, kErrorCarga);
    precio = {};
    fin = true;
  });

  // Where the price comes from; an offer in force changes the class.
  paso([&] {
    if (conLista) {
      tabla = QStringLiteral("VT_MA_PRECIOS_ARTICULOS");
      // The list id is padded to width 4, and the list type is escaped the same way.
      condicion = QStringLiteral(" AND IDLISTA = '") + DuplicarApostrofes(u.FormatearCodigo(IdLista, 4)) +
                  QStringLiteral("' AND TIPOLISTA = '") + DuplicarApostrofes(TipoLista) + QStringLiteral("'");
    } else {
      tabla = QStringLiteral("V_MA_ARTICULOS");
      condicion.clear();
    }
  });
  paso([&] { columna = ColumnaPrecio(ClasePR); });
  if (conLista) {
    paso([&] {
      Abrir(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral("  with(nolock)  WHERE IDARTICULO = '") +
                codigoArticulo() + QStringLiteral("' ") + condicion,
            rs);
    });
    paso([&] { hayFila = HayFila(rs); });
    paso([&] {
      // The supplier's article code is cleared earlier, so it stays empty when no row is found.
      if (hayFila) CodArtPro = u.ValorNoNulo(rs[QStringLiteral("IDARTICULOPROVEEDOR")]).ATexto();
    });
    paso([&] {
      if (!hayFila || oferta == 0) return;
      const Variante desde = rs[QStringLiteral("fhofertadesde")];
      if (desde.EsNulo()) return;
      const auto fecha = Momento(Variante(FechaCPte));
      // The offer needs a start date and a readable voucher moment at or after it. With
      // std::optional ordering, an unreadable start compares as earlier and does not block.
      if (!fecha || fecha < Momento(desde)) return;
      const Variante hasta = rs[QStringLiteral("fhofertahasta")];
      // A Null end leaves the offer open. An unreadable end compares as earlier and blocks the
      // offer.
      if (hasta.EsNulo() || fecha <= Momento(hasta)) ClasePR = oferta;
    });
  } else {
    paso([&] {
      QString codigo = CodArticulo, descripcion, udBase, lote;
      bool porCodigoBarra = false;
      double cantidad = 0;
      Moneda importe{};
      int modoAviso = 0;
      // Only the found flag and the recordset are used; the lookup's other outputs are discarded.
      hayFila = BuscarArticulo(codigo, rs, true, porCodigoBarra, descripcion, QString(), udBase, QString(), cantidad,
                               importe, lote, QString(), modoAviso) &&
                HayFila(rs);
    });
    paso([&] {
      // Without a list, the offer applies when the article's offer-class price is above zero, and
      // no dates are checked.
      if (hayFila && oferta != 0 && ComoMonto(rs[ColumnaPrecio(oferta)]) > Moneda{}) ClasePR = oferta;
    });
  }
  // The column is recomputed because an offer may have changed ClasePR, and the caller's class
  // changes with it.
  paso([&] { columna = ColumnaPrecio(ClasePR); });

  // Currency of the article, and an article missing from the list.
  paso([&] {
    // The list view names the currency column IdMoneda, while the article view names it Moneda.
    if (hayFila) monedaArticulo = u.ValorNoNulo(rs[conLista ? QStringLiteral("IdMoneda") : QStringLiteral("Moneda")]).ATexto();
  });
  // Unlike conLista, this trims, so an id made only of blanks ran the list query but counts here
  // as no list.
  const bool hayLista = !IdLista.trimmed().isEmpty();
  bool desdeLista = true;  // steps on the row's price and VAT apply
  if (!fin && !hayFila) {
    desdeLista = false;
    if (!hayLista) {
      paso([&] {
        MsgBox(kNoExiste, mb::Critical, kErrorCarga);
        precio = {};
        fin = true;
      });
    } else if (esproveedores && compraSoloLoDeLista_) {
      paso([&] { precio = {}; });
      paso([&] {
        if (!SinMensajeError)
          MsgBox(QStringLiteral("El Artículo informado no existe en la lista de precios especificada"), mb::Question,
                 kAvisoOperador);
      });
    } else {
      Recordset base;
      bool hayBase = false;
      QString monedaBase;
      paso([&] {
        Abrir(QStringLiteral("SELECT * FROM V_MA_ARTICULOS  with(nolock)  WHERE IDARTICULO = '") + codigoArticulo() +
                  QStringLiteral("'"),
              base);
      });
      paso([&] { hayBase = HayFila(base); });
      if (!hayBase) {
        paso([&] { MsgBox(kNoExiste, mb::Critical, kErrorCarga); });
        paso([&] { precio = {}; });
      } else if (SinMensajeError) {
        paso([&] { precio = {}; });
      } else {
        // The wait window is closed before the question is shown.
        paso([&] { gEspera().CerrarEspera(); });
        paso([&] {
          MsgBox(QStringLiteral("El Artículo informado no existe en la lista de precios especificada, se tomaran los "
                                "precios de la lista base"),
                 mb::Question, kAvisoOperador);
        });
        // The base article's price in the class column. The offer step did not run here, because
        // no list row was found.
        paso([&] { precio = u.ValorMoneda(u.ValorNoNulo(base[columna]).ATexto()); });
        // Rounded to the configured decimals, as the list's own prices are not.
        paso([&] { precio = u.ValorMoneda(FmtMoneda(precio.ATexto(), -1, false)); });
        paso([&] { monedaBase = u.ValorNoNulo(base[QStringLiteral("Moneda")]).ATexto(); });
        paso([&] {
          // The price is multiplied by the base currency's rate at the voucher date, only when
          // multi-currency is on, the base currency number exceeds 1 and the voucher's is at most
          // 1.
          if (gUsaMultilesMonedas && ValorNumerico(monedaBase) > 1 && ValorNumerico(MonedaCpte) <= 1)
            precio = Por(precio, cotizacion(monedaBase));
        });
      }
    }
  }

  if (desdeLista) {
    // The row's price; a voucher in a foreign currency keeps the article's.
    paso([&] { exento = ValorColumna(rs, QStringLiteral("EXENTO")).ABooleano(); });  // Null reads as False
    paso([&] { precio = ComoMonto(rs[columna]); });
    paso([&] {
      // This path converts whenever the voucher's currency is at most 1, whatever the article's
      // currency is.
      if (gUsaMultilesMonedas && ValorNumerico(MonedaCpte) <= 1) precio = Por(precio, cotizacion(monedaArticulo));
    });
    paso([&] {
      // With final prices, the row's Impuestos amount is subtracted from the price.
      if (preciosFinales_) precio = Menos(precio, ComoMonto(rs[QStringLiteral("Impuestos")]));
    });

    // VAT taken out of prices that include it.
    bool conIva = false;
    bool quitar = false;
    if (hayLista) {
      // With a list, the row's coniva flag decides, and class 0, the cost, never counts as
      // carrying VAT.
      paso([&] { conIva = ClasePR != 0 && ValorColumna(rs, QStringLiteral("coniva")).ABooleano(); });
      quitar = conIva && !exento;
    } else {
      paso([&] {
        const bool compras = NombreEjecutable().compare(gAjustes().ejecutableCompras, Qt::CaseInsensitive) == 0;
        // Without a list, VAT is included for class 2 under Clase2ConIVA, or outside the purchases
        // executable under MaestroArticuloConIVA when the operation is not a supplier return.
        conIva = (ClasePR == 2 && clase2ConIVA_) || (!compras && maestroArticuloConIVA_ && !gDevolucionProveedor);
      });
      // Here the cost class is never stripped even when conIva holds.
      quitar = conIva && !exento && ClasePR >= 1;
      if (!conIva) {
        paso([&] { TieneIVA = false; });
        paso([&] { PrecioConIVA = {}; });
      }
    }
    if (quitar) {
      paso([&] { PrecioConIVA = precio; });
      // For example, a price of 121 at tasa 21 keeps 121 in PrecioConIVA and becomes 100.
      paso([&] { precio = ImporteSinAlicIva(precio, tasa); });
      paso([&] { TieneIVA = true; });
    } else if (conIva && exento) {
      // An exempt article keeps its price, but it is reported as carrying no VAT.
      paso([&] { TieneIVA = false; });
      paso([&] { PrecioConIVA = {}; });
    }
  }

  // The supplier's discounts and surcharges, in their fixed order.
  bool proveedor = false;
  // A zero price skips all supplier discounts and surcharges.
  paso([&] { proveedor = esproveedores && precio.diezmilesimos != 0; });
  if (proveedor) {
    // Precio_Lista receives the price before any discount.
    paso([&] { Precio_Lista = precio; });
    paso([&] {
      // With gross list amounts, the routine ends here, so it also skips the caller's surcharge.
      if (compraImporteListaBruto_) fin = true;
    });
    // Each discount applies to the already discounted price, so 100 with 10 then 10 gives 90, then
    // 81.
    auto descontar = [&](double porcentaje) { precio = Menos(precio, ImportePorcentajeDto(precio, porcentaje)); };
    if (MsFlexGrid) {
      for (int c = GrillaPrecio::kColDescuentos; c < GrillaPrecio::kColDescuentos + 3; ++c)
        paso([&] { descontar(u.ValorMoneda(MsFlexGrid->TextMatrix(MsFlexGrid->Row(), c)).ADouble()); });
    }
    bool vigente = false;
    paso([&] {
      vigente = false;
      const Variante desde = ValorColumna(rs, QStringLiteral("FhDtoDesde"));
      const Variante hasta = ValorColumna(rs, QStringLiteral("FhDtoHasta"));
      const auto fd = Momento(desde), fh = Momento(hasta);
      if (fd && fh) {
        // The discount dates must be ordered, and the server moment must fall inside them, both
        // ends included.
        vigente = *fh >= *fd;
        if (vigente) {
          const bool empezo = *fd <= Momento(FechaServidor());
          const bool sigue = *fh >= Momento(FechaServidor());
          vigente = empezo && sigue;
        }
      }
      // When both dates are blank or Null, the discounts always apply.
      if (u.ValorNoNulo(desde).ATexto().trimmed().isEmpty() && u.ValorNoNulo(hasta).ATexto().trimmed().isEmpty())
        vigente = true;
    });
    auto columnaDoble = [&](const char* nombre) { return ValorColumna(rs, QLatin1String(nombre)).ADouble(); };
    if (vigente)
      for (const char* dto : {"Dto4", "Dto5", "Dto6"}) paso([&] { descontar(columnaDoble(dto)); });
    // Dto7 to Dto9 are skipped when the NoCalculaDescuentos global is set.
    if (!NoCalculaDescuentos)
      for (const char* dto : {"Dto7", "Dto8", "Dto9"}) paso([&] { descontar(columnaDoble(dto)); });
    for (const char* rec : {"Rec1", "Rec2", "Rec3"})
      paso([&] { precio = AMonto(precio.ADouble() * (columnaDoble(rec) / 100.0 + 1.0)); });
    if (MsFlexGrid) {
      int c = GrillaPrecio::kColLista;
      for (const char* nombre : {"Dto4", "Dto5", "Dto6", "Dto7", "Dto8", "Dto9", "Rec1", "Rec2", "Rec3"}) {
        paso([&] {
          const QString texto = u.ValorNoNulo(ValorColumna(rs, QLatin1String(nombre))).ATexto();
          MsFlexGrid->TextMatrix(MsFlexGrid->Row(), c, TextoDoble(u.ValorDoble(texto)));
        });
        // The column advances outside the step, so a skipped value still moves the next one to its
        // own column, 50 to 58.
        ++c;
      }
    }
  }

  // The caller's surcharge, on the price and on the price with VAT.
  paso([&] {
    // For example, 100 with a surcharge of 5 gives 105.
    if (MPorcRecargo > 0) precio = Mas(precio, ImportePorcentajeDto(precio, MPorcRecargo));
  });
  paso([&] {
    // A zero PrecioConIVA stays zero, since the percentage of zero is zero.
    if (MPorcRecargo > 0) PrecioConIVA = Mas(PrecioConIVA, ImportePorcentajeDto(PrecioConIVA, MPorcRecargo));
  });
  return precio;
}

}  // namespace tamblor
