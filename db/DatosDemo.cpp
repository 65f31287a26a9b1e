// Demo data of the hotel: reference tables, guests with valid documents,
// rooms, reservations in every state, administration rows and a small
// catalogue. Deterministic: the same seed and day give the same rows.
#include "db/CrearBase.h"
#include "db/Insercion.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <set>

namespace tamblor::datos {

namespace {

// Portable draws: std::mt19937 gives the same sequence everywhere, and the
// ranges are cut by hand (the library's distributions differ between
// implementations).
class Azar {
 public:
  // The whole demo depends on this one generator. Each member below draws from it, so the order of
  // calls fixes every later value. Adding, removing or reordering a draw anywhere shifts all the
  // rows that follow.
  explicit Azar(uint32_t semilla) : g_(semilla) {}
  // Draws an integer in the closed range [desde, hasta]. The range width hasta - desde + 1 is
  // taken modulo the raw 32-bit draw. For example, Entre(1, 100) maps g_() % 100, which is 0..99,
  // onto 1..100. The caller must keep hasta >= desde, and the width must fit an unsigned 32-bit
  // value.
  int Entre(int desde, int hasta) { return desde + static_cast<int>(g_() % static_cast<uint32_t>(hasta - desde + 1)); }
  // Takes exactly one draw whether it answers true or false. A value of 0 is never true, and 100
  // or more is always true. Probabilidad(30) is true for the draws 1..30.
  bool Probabilidad(int porCiento) { return Entre(1, 100) <= porCiento; }
  // Picks one element of a fixed array, with every index 0..N-1 drawn by Entre. N must be at least
  // 1.
  template <typename T, size_t N>
  const T& De(const std::array<T, N>& a) { return a[static_cast<size_t>(Entre(0, static_cast<int>(N) - 1))]; }

 private:
  // Constructed from the seed alone, so two Azar objects built with the same seed give identical
  // sequences.
  std::mt19937 g_;
};

// Dates go into the database as text in the 24-hour form "yyyy-MM-dd hh:mm:ss".
QString Fecha(const QDateTime& f) { return f.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
// Builds a date at the given hour and minute, with seconds always 00. Fecha(d, 14) gives d at
// 14:00:00, and Fecha(d) gives d at midnight.
QString Fecha(QDate d, int hora = 0, int minuto = 0) { return Fecha(QDateTime(d, QTime(hora, minuto))); }
// Every amount in the demo passes through here to become a Moneda value.
Variante Dinero(double v) { return Moneda::DesdeDouble(v); }
// Empty text, including a null QString, is written as SQL NULL rather than as an empty string. An
// optional column therefore shows no value instead of "".
Variante NuloSiVacio(const QString& t) { return t.isEmpty() ? Variante::Nulo() : Variante(t); }

// The further codes of a demo good, in the order of the demo's UPDATE: the
// box's bar code (a DUN-14 of boxes of the first twelve), four alternative
// bar codes with their units (articles 1 and 6), and the supplier's code
// and account (drinks; the other goods are bought through the purchase list
// alone). Bar codes are stored as typed; the key comes last.
std::vector<Variante> CodigosArticulo(int n, const QString& id, const QString& ean, const QByteArray& familia) {
  // The values are built in the exact order of the placeholders in the UPDATE of MA_ARTICULOS.
  // That order is DUN and its unit, then four pairs of bar code and unit, then the supplier code
  // and account. The article key comes last, for the WHERE clause, making thirteen values in all.
  std::vector<Variante> v;
  // Only articles 1 to 12 get a box bar code and a box unit. All later articles get NULL in both
  // columns.
  const bool caja = n <= 12;
  // The leading "1" turns the 13-digit EAN into the 14-digit box code.
  v.push_back(caja ? Variante(QStringLiteral("1") + ean) : Variante::Nulo());
  // Unit 4 of TA_UNIDAD is "Caja", the unit of the box bar code.
  v.push_back(caja ? Variante(ClaveCodigo(4, 4)) : Variante::Nulo());
  for (int i = 1; i <= 4; ++i) {
    // Only articles 1 and 6 carry the four alternative bar codes. Every other article gets NULL in
    // all eight of those columns.
    const bool alternativos = n == 1 || n == 6;
    // The code is "20", the article number padded to three digits, the index and six zeros. For
    // article 6 and i = 2 this gives "200062000000".
    v.push_back(alternativos ? Variante(QStringLiteral("20%1%2").arg(n, 3, 10, QLatin1Char('0')).arg(i) + QStringLiteral("000000"))
                             : Variante::Nulo());
    // The units of the four alternative codes are, in order, 4, 2, 3 and 1 of TA_UNIDAD.
    v.push_back(alternativos ? Variante(ClaveCodigo(std::array{4, 2, 3, 1}[static_cast<size_t>(i - 1)], 4))
                             : Variante::Nulo());
  }
  // Only the two drink families, 11 and 12, get a supplier code and account.
  const bool bebida = familia == "11" || familia == "12";
  // Built the same way as the IdArticuloProveedor of the list 2 row, so article 6 gets "P-0006" in
  // both places.
  v.push_back(bebida ? Variante(QStringLiteral("P-%1").arg(n, 4, 10, QLatin1Char('0'))) : Variante::Nulo());
  // Family 12 points to supplier 2 of MA_PROVEEDORES and family 11 to supplier 7. Both are
  // inserted later under those numbers.
  v.push_back(bebida ? Variante(ClaveCodigo(familia == "12" ? 2 : 7, 4)) : Variante::Nulo());
  // The key, in the same 25-wide form as the IdArticulo inserted for the article.
  v.push_back(id);
  return v;
}

// ---- Reference tables ----------------------------------------------------

// Local province codes, in the order of the registry's numbering.
struct Provincia {
  // The registry number of the province. It becomes the stored key through ClaveCodigo(codigo, 4).
  int codigo;
  const char* nombre;
};
// The codes run 0 to 23 without gaps. This table fills TA_ESTADOS and answers NombreProvincia. The
// provincia field of each Localidad refers to these codes.
constexpr std::array<Provincia, 24> kProvincias = {{
    {0, "Ciudad Autónoma de Buenos Aires"}, {1, "Buenos Aires"}, {2, "Entre Ríos"},  {3, "Catamarca"},
    {4, "Córdoba"},                          {5, "Corrientes"},   {6, "Chaco"},       {7, "Chubut"},
    {8, "Formosa"},                          {9, "Jujuy"},        {10, "La Pampa"},   {11, "La Rioja"},
    {12, "Mendoza"},                         {13, "Misiones"},    {14, "Neuquén"},    {15, "Salta"},
    {16, "Río Negro"},                       {17, "San Juan"},    {18, "San Luis"},   {19, "Santiago del Estero"},
    {20, "Santa Cruz"},                      {21, "Santa Fe"},    {22, "Tucumán"},    {23, "Tierra del Fuego"},
}};

// Finds the name by a linear search over the 24 entries.
QString NombreProvincia(int codigo) {
  for (const auto& p : kProvincias)
    if (p.codigo == codigo) return QString::fromUtf8(p.nombre);
  // A code outside 0..23 gives an empty text.
  return {};
}

// VAT conditions; the registry lookup answers with 1 to 5.
constexpr int kRespInscripto = 1, kConsumidorFinal = 3, kExento = 4, kMonotributo = 5;
// The abbreviations written to TA_CONDIVA are matched to these rows by position, so both arrays
// must keep the same order and length.
constexpr std::array<std::pair<int, const char*>, 7> kCondIva = {{
    {1, "Responsable Inscripto"},
    {2, "Responsable No Inscripto"},
    {3, "Consumidor Final"},
    {4, "Exento"},
    {5, "Responsable Monotributo"},
    {6, "No Responsable"},
    {7, "Sujeto No Categorizado"},
}};

// Document types: the registry lookup uses 1 for a CUIT and 3 for a DNI.
constexpr int kCuit = 1, kCuil = 2, kDni = 3, kPasaporte = 6;
// The constants kCuit, kCuil, kDni and kPasaporte must keep matching the codes in this table,
// because guests store ClaveCodigo of those constants as TipoDocumento.
constexpr std::array<std::pair<int, const char*>, 7> kTiposDocumento = {{
    {1, "CUIT"},
    {2, "CUIL"},
    {3, "DNI"},
    {4, "Libreta de Enrolamiento"},
    {5, "Libreta Cívica"},
    {6, "Pasaporte"},
    {7, "Cédula de Identidad"},
}};

struct Localidad {
  // The same town may appear more than once with different postal codes. MAPINFO_LOCALIDADES keeps
  // only its first row.
  const char* nombre;
  // A code from kProvincias.
  int provincia;
  const char* cp;
  // The telephone area code with its leading 0. Telefono derives the length of the local number
  // from it.
  const char* area;
};
// Several draws pick from these 60 rows: guests, companies, clients, suppliers, contacts and the
// benchmark guests. The order of the rows is part of what each seed produces.
constexpr std::array<Localidad, 60> kLocalidades = {{
    {"Ciudad Autónoma de Buenos Aires", 0, "1425", "011"},
    {"Ciudad Autónoma de Buenos Aires", 0, "1043", "011"},
    {"Ciudad Autónoma de Buenos Aires", 0, "1406", "011"},
    {"La Plata", 1, "1900", "0221"},
    {"Mar del Plata", 1, "7600", "0223"},
    {"Bahía Blanca", 1, "8000", "0291"},
    {"Quilmes", 1, "1878", "011"},
    {"Tandil", 1, "7000", "0249"},
    {"San Isidro", 1, "1642", "011"},
    {"Lomas de Zamora", 1, "1832", "011"},
    {"Pergamino", 1, "2700", "02477"},
    {"Morón", 1, "1708", "011"},
    {"Luján", 1, "6700", "02323"},
    {"Necochea", 1, "7630", "02262"},
    {"San Fernando del Valle de Catamarca", 3, "4700", "0383"},
    {"Córdoba", 4, "5000", "0351"},
    {"Villa Carlos Paz", 4, "5152", "03541"},
    {"Río Cuarto", 4, "5800", "0358"},
    {"Villa María", 4, "5900", "0353"},
    {"Corrientes", 5, "3400", "0379"},
    {"Goya", 5, "3450", "03777"},
    {"Paraná", 2, "3100", "0343"},
    {"Concordia", 2, "3200", "0345"},
    {"Gualeguaychú", 2, "2820", "03446"},
    {"San Salvador de Jujuy", 9, "4600", "0388"},
    {"Tilcara", 9, "4624", "0388"},
    {"Mendoza", 12, "5500", "0261"},
    {"San Rafael", 12, "5600", "0260"},
    {"Godoy Cruz", 12, "5501", "0261"},
    {"La Rioja", 11, "5300", "0380"},
    {"Salta", 15, "4400", "0387"},
    {"Cafayate", 15, "4427", "03868"},
    {"San Juan", 17, "5400", "0264"},
    {"San Luis", 18, "5700", "0266"},
    {"Villa Mercedes", 18, "5730", "02657"},
    {"Rosario", 21, "2000", "0341"},
    {"Santa Fe", 21, "3000", "0342"},
    {"Rafaela", 21, "2300", "03492"},
    {"Venado Tuerto", 21, "2600", "03462"},
    {"Santiago del Estero", 19, "4200", "0385"},
    {"Termas de Río Hondo", 19, "4220", "03858"},
    {"San Miguel de Tucumán", 22, "4000", "0381"},
    {"Tafí del Valle", 22, "4137", "03867"},
    {"Resistencia", 6, "3500", "0362"},
    {"Rawson", 7, "9103", "0280"},
    {"Puerto Madryn", 7, "9120", "0280"},
    {"Comodoro Rivadavia", 7, "9000", "0297"},
    {"Trelew", 7, "9100", "0280"},
    {"Formosa", 8, "3600", "0370"},
    {"Posadas", 13, "3300", "0376"},
    {"Puerto Iguazú", 13, "3370", "03757"},
    {"Oberá", 13, "3360", "03755"},
    {"Neuquén", 14, "8300", "0299"},
    {"San Martín de los Andes", 14, "8370", "02972"},
    {"Santa Rosa", 10, "6300", "02954"},
    {"Viedma", 16, "8500", "02920"},
    {"San Carlos de Bariloche", 16, "8400", "0294"},
    {"Río Gallegos", 20, "9400", "02966"},
    {"El Calafate", 20, "9405", "02902"},
    {"Ushuaia", 23, "9410", "02901"},
}};

// The male and female pools are equal in size. GenerarHuespedes joins them into one pool of 96
// names.
constexpr std::array<const char*, 48> kNombresVaron = {
    "Juan",     "José",     "Carlos",  "Jorge",     "Luis",      "Miguel Ángel", "Martín",  "Sebastián",
    "Agustín",  "Nicolás",  "Matías",  "Joaquín",   "Tomás",     "Santiago",     "Facundo", "Ramón",
    "Néstor",   "Héctor",   "Rubén",   "Raúl",      "Óscar",     "Andrés",       "Julián",  "Germán",
    "Fabián",   "Damián",   "Cristian", "Hernán",   "Iván",      "Lucas",        "Mariano", "Gustavo",
    "Alejandro", "Diego",   "Pablo",   "Ezequiel",  "Federico",  "Gastón",       "Leandro", "Marcelo",
    "Esteban",  "Ignacio",  "Benjamín", "Maximiliano", "Valentín", "Emiliano",   "Rodrigo", "Simón"};
constexpr std::array<const char*, 48> kNombresMujer = {
    "María",     "Ana",       "Laura",     "Lucía",    "Sofía",   "Valentina", "Camila",   "Martina",
    "Florencia", "Agustina",  "Julieta",   "Carolina", "Gabriela", "Silvia",   "Mónica",   "Inés",
    "Belén",     "Mercedes",  "Noelia",    "Romina",   "Natalia", "Verónica",  "Daniela",  "Paula",
    "Victoria",  "Milagros",  "Rocío",     "Ángeles",  "Marina",  "Graciela",  "Beatriz",  "Susana",
    "Claudia",   "Patricia",  "Andrea",    "Soledad",  "Yanina",  "Jimena",    "Lorena",   "Maite",
    "Zoe",       "Abril",     "Catalina",  "Josefina", "Pilar",   "Candela",   "Antonella", "Eugenia"};
// The pool includes apostrophes, ñ, umlauts and accented capitals. Every insert and the e-mail
// step below must carry such characters through.
constexpr std::array<const char*, 80> kApellidos = {
    "González",  "Rodríguez", "Fernández", "López",     "Martínez",  "Pérez",     "Gómez",     "Díaz",
    "Sánchez",   "Romero",    "Sosa",      "Álvarez",   "Torres",    "Ruiz",      "Ramírez",   "Flores",
    "Acosta",    "Benítez",   "Medina",    "Suárez",    "Herrera",   "Aguirre",   "Giménez",   "Gutiérrez",
    "Pereyra",   "Rojas",     "Molina",    "Castro",    "Ortiz",     "Silva",     "Núñez",     "Luna",
    "Juárez",    "Cabrera",   "Ríos",      "Ferreyra",  "Godoy",     "Morales",   "Domínguez", "Moreno",
    "Peralta",   "Vega",      "Carrizo",   "Quiroga",   "Castillo",  "Ledesma",   "Muñoz",     "Ojeda",
    "Ponce",     "Vera",      "Vázquez",   "Villalba",  "Cardozo",   "Navarro",   "Ibáñez",    "Toledo",
    "D'Angelo",  "D'Alessandro", "O'Connor", "D'Onofrio", "Iñíguez", "Peña",      "Zúñiga",    "Montaña",
    "Russo",     "Bianchi",   "Rossi",     "Ferrari",   "Lombardi",  "Schmidt",   "Müller",    "Córdoba",
    "Bustos",    "Galván",    "Maldonado", "Arias",     "Ávila",     "Paz",       "Mansilla",  "Chávez"};
// Street names for every address in the demo. They also fill MAPINFO_CALLES for three towns.
constexpr std::array<const char*, 32> kCalles = {
    "Av. Corrientes", "San Martín",  "Belgrano",      "Rivadavia",  "Sarmiento",     "Mitre",
    "25 de Mayo",     "9 de Julio",  "Av. Colón",     "Bv. Oroño",  "Güemes",        "Moreno",
    "Laprida",        "Pellegrini",  "Av. L. N. Alem", "Yrigoyen",  "Urquiza",       "Entre Ríos",
    "Tucumán",        "Córdoba",     "Necochea",      "Dorrego",    "Av. Santa Fe",  "Av. de Mayo",
    "Lavalle",        "Maipú",       "Esmeralda",     "España",     "Chacabuco",     "Las Heras",
    "Almafuerte",     "O'Higgins"};
constexpr std::array<const char*, 6> kDominios = {"gmail.com",  "hotmail.com", "yahoo.com.ar",
                                                  "outlook.com", "fibertel.com.ar", "live.com.ar"};

// Text with its accents, ñ and apostrophes dropped, for e-mail addresses.
QString Ascii(const QString& t) {
  // NFD splits each accented letter into its base letter plus a combining mark. The mark is
  // neither a letter nor a digit, so the filter below drops it. For example, "Peña" becomes "pena"
  // and "D'Angelo" becomes "dangelo".
  QString s = t.normalized(QString::NormalizationForm_D);
  QString r;
  for (QChar c : s)
    if (c.isLetterOrNumber() && c.unicode() < 128) r += c.toLower();
  return r;
}

// ---- Documents -----------------------------------------------------------

struct Documento {
  QString numero;
  int tipo;
};

// Hands out document numbers that do not repeat within one instance. DNIs, and the DNI part of
// personal CUITs and CUILs, share usados_. Company CUIT bodies are tracked apart in usadosCuit_. A
// second instance starts with empty sets, so it may repeat numbers from the first.
class Documentos {
 public:
  // Keeps a reference to the caller's generator, which must outlive this object. Its draws are
  // interleaved with every other draw from that Azar.
  explicit Documentos(Azar& azar) : azar_(azar) {}
  // With siete, the number has seven digits, from 5,000,000 to 9,999,999. Otherwise it has eight,
  // from 10,000,000 to 46,999,999. Neither range reaches the fixed demo guests at 47,100,200 and
  // up, or the benchmark guests from 50,000,000 up.
  QString Dni(bool siete = false) {
    for (;;) {
      const int n = siete ? azar_.Entre(5'000'000, 9'999'999) : azar_.Entre(10'000'000, 46'999'999);
      // insert().second is false for a number already handed out, and the loop then draws again.
      if (usados_.insert(n).second) return QString::number(n);
    }
  }
  // A CUIT or CUIL for a person; the prefix follows the usual rule (20 men,
  // 27 women, 23 when the check digit would come out 10).
  QString CuitPersona(bool mujer) {
    // Each try takes a fresh, unused eight-digit DNI. If neither prefix yields a valid check
    // digit, that DNI stays marked used and another is drawn.
    for (;;) {
      // Dni() without siete always has eight digits, so the padding only guards the width of the
      // eleven-digit CUIT.
      const QString dni = Dni().rightJustified(8, QLatin1Char('0'));
      // Tries the prefix for the person's sex first, then 23. For example, if DigitoCuit("20" +
      // dni) is -1, the next try is "23" + dni.
      for (const char* prefijo : {mujer ? "27" : "20", "23"}) {
        const QString cuerpo = QLatin1String(prefijo) + dni;
        const int dv = DigitoCuit(cuerpo);
        if (dv >= 0) return cuerpo + QString::number(dv);
      }
    }
  }
  // Company CUITs get the prefix 30 in 80% of draws and 33 otherwise, followed by an eight-digit
  // body from 50,000,000 to 71,999,999.
  QString CuitEmpresa() {
    for (;;) {
      const QString cuerpo =
          QLatin1String(azar_.Probabilidad(80) ? "30" : "33") + QString::number(azar_.Entre(50'000'000, 71'999'999));
      const int dv = DigitoCuit(cuerpo);
      // The body is rejected, and drawn again, when its check digit would be 10 or when the same
      // prefix and body came out before.
      if (dv >= 0 && usadosCuit_.insert(cuerpo).second) return cuerpo + QString::number(dv);
    }
  }

 private:
  Azar& azar_;
  std::set<int> usados_;
  std::set<QString> usadosCuit_;
};

// ---- Guests --------------------------------------------------------------

struct Huesped {
  // All fields are text. Huespedes leaves some of them empty, and the insert turns empty
  // domicilio, cp, provincia and email into NULL.
  QString documento, nombre, telefonos, domicilio, localidad, cp, provincia, condIva, tipoDocumento, email;
};

// Builds a landline with an optional mobile number.
QString Telefono(Azar& azar, const char* area) {
  const QString a = QString::fromLatin1(area);
  // The area code without its leading 0 plus the local number always make ten digits. For "0351"
  // that is 10 - 3 = 7 digits, and for "011" it is 8.
  const int digitos = 10 - static_cast<int>(a.size() - 1);  // area without its 0, plus the number, make 10
  QString numero;
  // A landline begins with a digit from 2 to 6. The other digits are free.
  for (int i = 0; i < digitos; ++i) numero += QChar(u'0' + (i == 0 ? azar.Entre(2, 6) : azar.Entre(0, 9)));
  // Seven- and eight-digit numbers are split four from the end, and shorter ones three from the
  // end. So "011" gives "(011) xxxx-xxxx" and "02477" gives "(02477) xxx-xxx".
  const int corte = digitos > 6 ? digitos - 4 : digitos - 3;
  QString t = QStringLiteral("(%1) %2-%3").arg(a, numero.left(corte), numero.mid(corte));
  // In 55% of draws a mobile is appended after " / 15-". It begins with 4 to 6 and has the same
  // length and split as the landline.
  if (azar.Probabilidad(55)) {
    QString celular;
    for (int i = 0; i < digitos; ++i) celular += QChar(u'0' + (i == 0 ? azar.Entre(4, 6) : azar.Entre(0, 9)));
    t += QStringLiteral(" / 15-%1-%2").arg(celular.left(corte), celular.mid(corte));
  }
  return t;
}

// Street and number 1..4999. In 30% of draws it adds a floor 1..14 and an apartment A..F.
QString Domicilio(Azar& azar) {
  QString d = QStringLiteral("%1 %2").arg(QString::fromUtf8(azar.De(kCalles))).arg(azar.Entre(1, 4999));
  if (azar.Probabilidad(30))
    d += QStringLiteral(" Piso %1 Dto. %2").arg(azar.Entre(1, 14)).arg(QChar(u'A' + azar.Entre(0, 5)));
  return d;
}

// The result holds cantidad drawn people, then 10 companies, then 8 foreigners. For the demo's 360
// that makes 378 rows. Every field of every row consumes draws in a fixed order.
std::vector<Huesped> Huespedes(Azar& azar, int cantidad) {
  Documentos docs(azar);
  std::vector<Huesped> lista;
  for (int i = 0; i < cantidad; ++i) {
    Huesped h;
    const bool mujer = azar.Probabilidad(50);
    QString nombre = QString::fromUtf8(mujer ? azar.De(kNombresMujer) : azar.De(kNombresVaron));
    // A second name is added in 35% of draws. It is skipped when it repeats the first, so no name
    // reads "Juan Juan".
    if (azar.Probabilidad(35)) {
      const QString segundo = QString::fromUtf8(mujer ? azar.De(kNombresMujer) : azar.De(kNombresVaron));
      if (segundo != nombre) nombre += QLatin1Char(' ') + segundo;
    }
    QString apellido = QString::fromUtf8(azar.De(kApellidos));
    // Every guest number 7 carries an apostrophe, so the demo always shows some.
    if (i % 50 == 7) apellido = QStringLiteral("D'Angelo");
    // Names are stored as "Surname, Given names". The e-mail step below relies on the given names
    // being kept apart in nombre.
    h.nombre = apellido + QStringLiteral(", ") + nombre;

    const Localidad& loc = azar.De(kLocalidades);
    h.localidad = QString::fromUtf8(loc.nombre);
    h.cp = QString::fromLatin1(loc.cp);
    // The province key of the drawn town, so IdProvincia always agrees with Localidad and CPostal.
    h.provincia = ClaveCodigo(loc.provincia, 4);
    h.domicilio = Domicilio(azar);
    h.telefonos = Telefono(azar, loc.area);

    // A draw of 1..70 gives a DNI holder, 71..85 a personal CUIT and 86..100 a CUIL. That is 70%,
    // 15% and 15%.
    const int clase = azar.Entre(1, 100);
    if (clase <= 70) {
      // 8% of DNIs are seven-digit numbers, as for older holders.
      h.documento = docs.Dni(azar.Probabilidad(8));
      h.tipoDocumento = ClaveCodigo(kDni, 4);
      h.condIva = ClaveCodigo(kConsumidorFinal, 4);
    } else if (clase <= 85) {
      h.documento = docs.CuitPersona(mujer);
      h.tipoDocumento = ClaveCodigo(kCuit, 4);
      // A CUIT holder is Monotributo in 60% of draws and Responsable Inscripto otherwise.
      h.condIva = ClaveCodigo(azar.Probabilidad(60) ? kMonotributo : kRespInscripto, 4);
    } else {
      // CUILs come from the same generator as personal CUITs and differ only in type and VAT
      // condition.
      h.documento = docs.CuitPersona(mujer);
      h.tipoDocumento = ClaveCodigo(kCuil, 4);
      h.condIva = ClaveCodigo(kConsumidorFinal, 4);
    }
    if (azar.Probabilidad(80)) {
      QString usuario = Ascii(nombre.section(QLatin1Char(' '), 0, 0)) +
                        QString::fromLatin1(azar.Probabilidad(50) ? "." : "_") + Ascii(apellido);
      if (azar.Probabilidad(40)) usuario += QString::number(azar.Entre(1, 99));
      h.email = usuario + QLatin1Char('@') + QString::fromLatin1(azar.De(kDominios));
    }
    lista.push_back(h);
  }

  // Companies lodging their staff, and a few foreign travellers.
  const std::array<const char*, 10> empresas = {"Turismo Patagonia S.R.L.",     "Constructora del Litoral S.A.",
                                                "Agroindustrias Pampeanas S.A.", "Viajes Cóndor S.R.L.",
                                                "Transportes Ñandú S.A.",       "Consultora D'Amico & Asoc. S.R.L.",
                                                "Laboratorios Andinos S.A.",    "Minera Cerro Áspero S.A.",
                                                "Bodegas Malargüe S.A.",        "Servicios Petroleros del Sur S.A."};
  // The companies come after the people, so their documents are drawn after all the personal ones.
  for (const char* e : empresas) {
    const Localidad& loc = azar.De(kLocalidades);
    Huesped h;
    // Comes from the same Documentos as the people, but is checked only against earlier company
    // CUITs.
    h.documento = docs.CuitEmpresa();
    h.nombre = QString::fromUtf8(e);
    h.tipoDocumento = ClaveCodigo(kCuit, 4);
    // A company is Responsable Inscripto in 85% of draws and Exento otherwise.
    h.condIva = ClaveCodigo(azar.Probabilidad(85) ? kRespInscripto : kExento, 4);
    h.localidad = QString::fromUtf8(loc.nombre);
    h.cp = QString::fromLatin1(loc.cp);
    h.provincia = ClaveCodigo(loc.provincia, 4);
    h.domicilio = Domicilio(azar);
    h.telefonos = Telefono(azar, loc.area);
    h.email = QStringLiteral("administracion@") + Ascii(h.nombre.section(QLatin1Char(' '), 0, 1)) +
              QStringLiteral(".com.ar");
    lista.push_back(h);
  }
  struct Extranjero {
    const char* nombre;
    const char* pasaporte;
    const char* localidad;
    const char* telefono;
  };
  const std::array<Extranjero, 8> extranjeros = {{
      {"Silva, João Pedro", "FX482193", "São Paulo, Brasil", "+55 11 98765-4321"},
      {"Oliveira, Ana Clara", "GB917364", "Porto Alegre, Brasil", "+55 51 99123-4567"},
      {"Fernández, Matías", "C1234567", "Montevideo, Uruguay", "+598 99 123 456"},
      {"Muñoz, Francisca", "P09876543", "Santiago, Chile", "+56 9 8765 4321"},
      {"Smith, John", "548712390", "London, United Kingdom", "+44 20 7946 0958"},
      {"Dubois, Amélie", "19AB12345", "Lyon, France", "+33 4 72 10 30 30"},
      {"Rossi, Giulia", "YA1234567", "Milano, Italia", "+39 02 1234 5678"},
      {"Müller, Jürgen", "C01X00T47", "München, Deutschland", "+49 89 1234567"},
  }};
  // Foreigners take no draws at all. Their passport is the document, and CPostal, IdProvincia and
  // email stay empty, so they are written as NULL.
  for (const auto& x : extranjeros) {
    Huesped h;
    h.documento = QString::fromLatin1(x.pasaporte);
    h.nombre = QString::fromUtf8(x.nombre);
    h.tipoDocumento = ClaveCodigo(kPasaporte, 4);
    h.condIva = ClaveCodigo(kConsumidorFinal, 4);
    h.localidad = QString::fromUtf8(x.localidad);
    h.telefonos = QString::fromLatin1(x.telefono);
    // An empty address is written as NULL through NuloSiVacio at insert time.
    h.domicilio = QString();
    lista.push_back(h);
  }
  return lista;
}

// ---- Rooms and reservations -------------------------------------------------

struct Habitacion {
  // The stored key of room number floor × 100 + position, for example 205.
  QString codigo;
  // A type id from 1 to 5, the same as the tuple index + 1 in the tipos table.
  int tipo;
  int capacidad;
  // The nightly rate. A reservation detail multiplies it by the nights booked.
  double precio;
  // Uses the letters of the HESTADO_ configuration keys: L free, O occupied, R reserved, M
  // maintenance. Every room starts free, and the reservations below change that.
  QString estado = QStringLiteral("L");
};

}  // namespace

// Every date is an offset from hoy, and every random choice comes from one Azar seeded with
// semilla. The same day and seed therefore give the same rows. All inserts and updates run inside
// one transaction. Errors are gathered rather than stopping the load, and are handed to
// CerrarTransaccion at the end.
QString CargarDatosDemo(AccesoDatos& a, QDate hoy, uint32_t semilla) {
  Azar azar(semilla);
  QStringList errores;
  // Flushes an Insertador and keeps its error text, if any. Each table's inserter must pass
  // through here exactly once, after its last row.
  auto terminar = [&](Insertador& ins) {
    const QString e = ins.Terminar();
    if (!e.isEmpty()) errores << e;
  };
  // Fills a code table of (number, description) pairs. The number is written in its stored key
  // form of the given width.
  auto codigos = [&](const QString& tabla, const QStringList& columnas, const auto& filas, int ancho) {
    Insertador ins(a, tabla, columnas);
    for (const auto& [codigo, descripcion] : filas)
      ins.Fila({ClaveCodigo(codigo, ancho), QString::fromUtf8(descripcion)});
    terminar(ins);
  };

  // A failure to open the transaction returns at once, before any row is written.
  if (!a.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION"))) return ListaErrores(a);

  {
    // The provinces go into TA_ESTADOS, which is the province table of the lookups.
    Insertador ins(a, QStringLiteral("TA_ESTADOS"), {QStringLiteral("Codigo"), QStringLiteral("Descripcion")});
    for (const auto& p : kProvincias) ins.Fila({ClaveCodigo(p.codigo, 4), QString::fromUtf8(p.nombre)});
    terminar(ins);
  }
  {
    Insertador ins(a, QStringLiteral("TA_CONDIVA"),
                   {QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Abreviatura")});
    // Aligned by index with kCondIva: RI for 1 through SNC for 7.
    const std::array<const char*, 7> abreviaturas = {"RI", "RNI", "CF", "EX", "MT", "NR", "SNC"};
    for (size_t i = 0; i < kCondIva.size(); ++i)
      ins.Fila({ClaveCodigo(kCondIva[i].first, 4), QString::fromUtf8(kCondIva[i].second),
                QString::fromLatin1(abreviaturas[i])});
    terminar(ins);
  }
  codigos(QStringLiteral("TA_TIPODOCUMENTO"), {QStringLiteral("Codigo"), QStringLiteral("Descripcion")},
          kTiposDocumento, 4);

  // Guests.
  const std::vector<Huesped> huespedes = Huespedes(azar, 360);
  {
    Insertador ins(a, QStringLiteral("H_HUESPED"),
                   {QStringLiteral("NroDocumento"), QStringLiteral("Nombre"), QStringLiteral("Telefonos"),
                    QStringLiteral("Domicilio"), QStringLiteral("Localidad"), QStringLiteral("CPostal"),
                    QStringLiteral("IdProvincia"), QStringLiteral("idCondIva"), QStringLiteral("TipoDocumento"),
                    QStringLiteral("email")});
    // Nombre, Telefonos and Localidad are always text. Domicilio, CPostal, IdProvincia and email
    // become NULL when empty, as for the foreigners.
    for (const auto& h : huespedes)
      ins.Fila({h.documento, h.nombre, h.telefonos, NuloSiVacio(h.domicilio), h.localidad, NuloSiVacio(h.cp),
                NuloSiVacio(h.provincia), h.condIva, h.tipoDocumento, NuloSiVacio(h.email)});
    // Texts a spreadsheet would take for a number or a formula: a passport
    // with leading zeros, an address that opens with "-" or "=". They are
    // not among the guests the reservations are drawn from.
    const std::array<std::array<const char*, 5>, 2> deBorde = {{
        {"Costa, Valentina", "000451278", "Asunción, Paraguay", "+595 21 555 123", "- Sin domicilio declarado -"},
        {"Ibarra, Tomás", "007340912", "Santa Cruz de la Sierra, Bolivia", "+591 3 3456789", "=Calle Sucre 245"},
    }};
    // Both rows are consular passports without province or postal code. The values are written as
    // typed so any export shows them as text.
    for (const auto& [nombre, pasaporte, localidad, telefono, domicilio] : deBorde)
      ins.Fila({QString::fromLatin1(pasaporte), QString::fromUtf8(nombre), QString::fromLatin1(telefono),
                QString::fromLatin1(domicilio), QString::fromUtf8(localidad), Variante::Nulo(), Variante::Nulo(),
                ClaveCodigo(kConsumidorFinal, 4), ClaveCodigo(kPasaporte, 4), Variante::Nulo()});
    // Two fixed guests with reservations the tests and a manual check open.
    ins.Fila({QString::fromLatin1(kHuespedDosHabitaciones), QStringLiteral("Quiroga, Elena Beatriz"),
              QStringLiteral("(0294) 442-1733"), QStringLiteral("Mitre 1180"), QStringLiteral("San Carlos de Bariloche"),
              QStringLiteral("8400"), ClaveCodigo(16, 4), ClaveCodigo(kConsumidorFinal, 4), ClaveCodigo(kDni, 4),
              QStringLiteral("elena.quiroga@gmail.com")});
    // This guest has no e-mail, so the row also tests a NULL email.
    ins.Fila({QString::fromLatin1(kHuespedReservaCancelada), QStringLiteral("Benítez, Hugo Martín"),
              QStringLiteral("(0341) 455-2290"), QStringLiteral("Bv. Oroño 845"), QStringLiteral("Rosario"),
              QStringLiteral("2000"), ClaveCodigo(21, 4), ClaveCodigo(kConsumidorFinal, 4), ClaveCodigo(kDni, 4),
              Variante::Nulo()});
    terminar(ins);
  }

  // Room types and rooms: three floors of ten rooms.
  const std::array<std::tuple<int, const char*, int, double>, 5> tipos = {{
      {1, "Simple", 1, 42000},
      {2, "Doble", 2, 58000},
      {3, "Triple", 3, 71000},
      {4, "Cuádruple", 4, 84000},
      {5, "Suite", 2, 115000},
  }};
  {
    // The type's nightly base price is not stored here. It only reaches each room's Precio.
    Insertador ins(a, QStringLiteral("H_TA_TIPOHABITACION"),
                   {QStringLiteral("idtipo"), QStringLiteral("descripcion"), QStringLiteral("Capacidad")});
    for (const auto& [id, nombre, capacidad, precio] : tipos)
      ins.Fila({ClaveCodigo(id, 4), QString::fromUtf8(nombre), capacidad});
    terminar(ins);
  }
  std::vector<Habitacion> habitaciones;
  // Rooms are created in the order 101..110, 201..210, 301..310. The vector index is (floor - 1) ×
  // 10 + position - 1, and the reservations refer to rooms by that index.
  for (int piso = 1; piso <= 3; ++piso)
    for (int n = 1; n <= 10; ++n) {
      // On every floor, positions 1-3 are Simple, 4-7 Doble, 8 Triple, 9 Cuádruple and 10 Suite.
      const int tipo = n == 10 ? 5 : (n <= 3 ? 1 : (n <= 7 ? 2 : (n == 8 ? 3 : 4)));
      const auto& t = tipos[static_cast<size_t>(tipo - 1)];
      // Price is the type price plus 2,000 per floor. Room 205 is a Doble at 58,000 + 4,000 =
      // 62,000.
      habitaciones.push_back({ClaveCodigo(piso * 100 + n, 4), tipo, std::get<2>(t), std::get<3>(t) + piso * 2000});
    }
  // Index 14 is floor 2, position 5, that is room 205. It must be marked before the reservations
  // are drawn, because habitacionPara skips rooms in state M.
  habitaciones[14].estado = QStringLiteral("M");  // under repair

  // Reservations: finished and cancelled ones in the past, stays in course,
  // confirmed and pending ones ahead.
  struct Reserva {
    // The guest's document, copied from the drawn guest.
    QString documento;
    QDate desde, hasta;
    QString estado;
    // Total guests of the reservation: the sum of 1..capacity drawn per room.
    int cantidad;
    // Indexes into habitaciones, not room codes.
    std::vector<size_t> habitaciones;
    // True only for CE rows. It is written as Finalizada on every detail row of the reservation.
    bool finalizada;
  };
  std::vector<Reserva> reservas;
  // A room for a reservation: never the one under repair, and a stay in
  // course prefers a room nobody occupies (a bounded number of tries).
  auto habitacionPara = [&](size_t excluida, bool enCurso) {
    // The fallback is index 0, or 1 when 0 is excluded. It is returned only if all 50 tries land
    // on the excluded room or on one under repair.
    size_t elegida = excluida == 0 ? 1 : 0;
    for (int intento = 0; intento < 50; ++intento) {
      const auto i = static_cast<size_t>(azar.Entre(0, static_cast<int>(habitaciones.size()) - 1));
      // A room under repair, or the reservation's first room, is never kept.
      if (i == excluida || habitaciones[i].estado == QLatin1String("M")) continue;
      elegida = i;
      // For a reservation not in course, the first acceptable room wins. For one in course, the
      // search goes on past occupied rooms. After 50 tries it keeps the last acceptable one even
      // if occupied.
      if (!enCurso || habitaciones[i].estado != QLatin1String("O")) break;
    }
    return elegida;
  };
  // The loop makes 160 random reservations. Together with the three fixed ones they take ids 1 to
  // 163.
  for (int i = 0; i < 160; ++i) {
    Reserva r;
    r.documento = huespedes[static_cast<size_t>(azar.Entre(0, static_cast<int>(huespedes.size()) - 1))].documento;
    // A draw of 1..45 gives a finished stay (CE), 10 to 400 days ago. 46..55 gives a cancellation
    // (CA) anywhere from 200 days ago to 60 ahead. 56..63 gives a stay in course (OC) begun 0 to 4
    // days ago. 64..80 gives a confirmed booking (CO) 1 to 90 days ahead. 81..100 gives a pending
    // one (RE) 1 to 120 days ahead.
    const int clase = azar.Entre(1, 100);
    int inicio;
    if (clase <= 45) {
      inicio = -azar.Entre(10, 400);
      r.estado = QStringLiteral("CE");
    } else if (clase <= 55) {
      inicio = azar.Entre(-200, 60);
      r.estado = QStringLiteral("CA");
    } else if (clase <= 63) {
      inicio = -azar.Entre(0, 4);
      r.estado = QStringLiteral("OC");
    } else if (clase <= 80) {
      inicio = azar.Entre(1, 90);
      r.estado = QStringLiteral("CO");
    } else {
      inicio = azar.Entre(1, 120);
      r.estado = QStringLiteral("RE");
    }
    // Every stay lasts 1 to 9 nights.
    const int noches = azar.Entre(1, 9);
    r.desde = hoy.addDays(inicio);
    r.hasta = r.desde.addDays(noches);
    // A stay in course must still cover today. For example, a start 4 days ago with 2 nights would
    // end 2 days ago, so its end moves to 1..5 days from today.
    if (r.estado == QLatin1String("OC") && r.hasta <= hoy) r.hasta = hoy.addDays(azar.Entre(1, 5));
    r.finalizada = r.estado == QLatin1String("CE");
    const bool enCurso = r.estado == QLatin1String("OC");
    // Passing habitaciones.size() as the excluded index excludes no room.
    const size_t primera = habitacionPara(habitaciones.size(), enCurso);
    r.habitaciones.push_back(primera);
    // 15% of reservations take a second room, always different from the first.
    if (azar.Probabilidad(15)) r.habitaciones.push_back(habitacionPara(primera, enCurso));
    r.cantidad = 0;
    for (size_t h : r.habitaciones) r.cantidad += azar.Entre(1, habitaciones[h].capacidad);
    // A stay in course marks its rooms occupied, overriding any earlier R. A CO or RE booking
    // starting within two days (1 or 2) marks its rooms reserved, but only rooms still free.
    if (r.estado == QLatin1String("OC"))
      for (size_t h : r.habitaciones) habitaciones[h].estado = QStringLiteral("O");
    else if (r.estado != QLatin1String("CE") && r.estado != QLatin1String("CA") && inicio <= 2)
      for (size_t h : r.habitaciones)
        if (habitaciones[h].estado == QLatin1String("L")) habitaciones[h].estado = QStringLiteral("R");
    reservas.push_back(r);
  }
  // The fixed guests' reservations, drawn from no random number so that the
  // rest of the demo stays as it was: two free rooms reserved from tomorrow;
  // a future stay in a room another guest occupies now (its stay ends
  // before); a cancelled stay in the past.
  std::vector<size_t> libres, ocupadas;
  // Free and occupied rooms are collected after all random reservations have set the room states.
  for (size_t i = 0; i < habitaciones.size(); ++i) {
    if (habitaciones[i].estado == QLatin1String("L")) libres.push_back(i);
    if (habitaciones[i].estado == QLatin1String("O")) ocupadas.push_back(i);
  }
  while (libres.size() < 3) libres.push_back(libres.empty() ? 0 : libres.back());
  // With no occupied room at all, the RE booking of the second fixed guest falls back to a free
  // room.
  if (ocupadas.empty()) ocupadas.push_back(libres[2]);
  const QString dosHabitaciones = QString::fromLatin1(kHuespedDosHabitaciones);
  const QString conCancelada = QString::fromLatin1(kHuespedReservaCancelada);
  // The latest random stay in course ends at most 9 days from today: a start today plus 9 nights.
  // The RE stay on days 10 to 13 in an occupied room therefore begins after that occupant leaves.
  // The confirmed booking holds two free rooms for three people from tomorrow.
  const std::vector<Reserva> fijas = {
      {dosHabitaciones, hoy.addDays(1), hoy.addDays(4), QStringLiteral("CO"), 3, {libres[0], libres[1]}, false},
      {conCancelada, hoy.addDays(10), hoy.addDays(13), QStringLiteral("RE"), 1, {ocupadas[0]}, false},
      {conCancelada, hoy.addDays(-30), hoy.addDays(-27), QStringLiteral("CA"), 2, {libres[2]}, false},
  };
  // The two rooms of the confirmed fixed booking become reserved. This must happen before the
  // rooms are written below.
  for (size_t h : fijas[0].habitaciones) habitaciones[h].estado = QStringLiteral("R");
  {
    // Rooms are inserted only now, so IdEstado holds the state left by all the reservations.
    Insertador ins(a, QStringLiteral("H_MA_HABITACIONES"),
                   {QStringLiteral("IdHabitacion"), QStringLiteral("Nombre"), QStringLiteral("IdTipo"),
                    QStringLiteral("IdEstado"), QStringLiteral("Piso"), QStringLiteral("Capacidad"),
                    QStringLiteral("Precio"), QStringLiteral("Observaciones")});
    for (const auto& h : habitaciones) {
      // The first character of this trimmed code becomes Piso, and the code itself is reused in
      // the room's name.
      const QString numero = h.codigo.trimmed();
      QString observaciones;
      if (h.estado == QLatin1String("M")) observaciones = QStringLiteral("Cambio de sanitarios");
      // Suites are never the room under repair (205 is a Doble), so neither note overwrites the
      // other.
      if (h.tipo == 5) observaciones = QStringLiteral("Hidromasaje y vista al lago");
      ins.Fila({h.codigo, QStringLiteral("Habitación ") + numero, ClaveCodigo(h.tipo, 4), h.estado,
                numero.left(1).toInt(), h.capacidad, Dinero(h.precio), NuloSiVacio(observaciones)});
    }
    terminar(ins);
  }
  {
    // Header and detail rows are fed side by side, one reservation at a time. Each detail row
    // repeats its header's id.
    Insertador cab(a, QStringLiteral("H_RESERVAS"),
                   {QStringLiteral("IdReserva"), QStringLiteral("Fecha"), QStringLiteral("NroDocumento"),
                    QStringLiteral("Desde"), QStringLiteral("Hasta"), QStringLiteral("Estado"),
                    QStringLiteral("Cantidad"), QStringLiteral("Observaciones"), QStringLiteral("Usuario")});
    Insertador det(a, QStringLiteral("H_RESERVAS_DET"),
                   {QStringLiteral("IdReserva"), QStringLiteral("IdHabitacion"), QStringLiteral("Cantidad"),
                    QStringLiteral("Precio"), QStringLiteral("Finalizada")});
    const std::array<const char*, 6> notas = {"Llega tarde", "Cuna para bebé", "Cama matrimonial",
                                              "Celíaco: desayuno sin TACC", "Pide habitación alta",
                                              "Viaje de bodas"};
    // The reservations keep their numbers, as a server takes them.
    a.EjecutarSQL(QStringLiteral("SET IDENTITY_INSERT H_RESERVAS ON"));
    // Ids follow the order of the rows: the random reservations take 1..160 and the fixed ones
    // 161..163.
    int id = 0;
    for (const auto& r : reservas) {
      ++id;
      // A booking is made 1 to 60 days before its start, but never later than today. This matters
      // for stays that began in the past or are due soon.
      const QDate diaAlta = std::min(r.desde.addDays(-azar.Entre(1, 60)), hoy);
      const QDateTime alta(diaAlta, QTime(azar.Entre(8, 21), azar.Entre(0, 59)));
      // Arrival is written at 14:00 and departure at 10:00. A note appears in 20% of headers, and
      // 70% are booked by RECEPCION, the rest by ADMIN.
      cab.Fila({id, Fecha(alta), r.documento, Fecha(r.desde, 14), Fecha(r.hasta, 10), r.estado, r.cantidad,
                azar.Probabilidad(20) ? Variante(QString::fromUtf8(azar.De(notas))) : Variante::Nulo(),
                azar.Probabilidad(70) ? QStringLiteral("RECEPCION") : QStringLiteral("ADMIN")});
      // Each room's guest count is drawn again from 1..capacity, apart from the header's total.
      // The price is the nightly rate times the nights. For example, room 205 for 3 nights costs
      // 62,000 × 3 = 186,000.
      for (size_t h : r.habitaciones)
        det.Fila({id, habitaciones[h].codigo, azar.Entre(1, habitaciones[h].capacidad),
                  Dinero(habitaciones[h].precio * r.desde.daysTo(r.hasta)), r.finalizada});
    }
    // Fixed bookings take no draws. Each is made 20 days before its start at 11:30 and holds at
    // most two people per room.
    for (const auto& r : fijas) {
      ++id;
      cab.Fila({id, Fecha(r.desde.addDays(-20), 11, 30), r.documento, Fecha(r.desde, 14), Fecha(r.hasta, 10), r.estado,
                r.cantidad, Variante::Nulo(), QStringLiteral("RECEPCION")});
      for (size_t h : r.habitaciones)
        det.Fila({id, habitaciones[h].codigo, std::min(2, habitaciones[h].capacidad),
                  Dinero(habitaciones[h].precio * r.desde.daysTo(r.hasta)), r.finalizada});
    }
    // The headers are flushed while explicit ids are allowed. The detail rows are flushed only
    // afterwards, once the ids they point to exist.
    terminar(cab);
    a.EjecutarSQL(QStringLiteral("SET IDENTITY_INSERT H_RESERVAS OFF"));
    terminar(det);
  }

  // Cash boxes, business units, users, menu and tasks.
  codigos(QStringLiteral("TA_CAJAS"), {QStringLiteral("IdCajas"), QStringLiteral("Descripcion")},
          std::array<std::pair<int, const char*>, 3>{{{1, "Recepción"}, {2, "Bar del lobby"}, {3, "Restaurante"}}}, 4);
  // Business units 1 and 2. Users, deposits and articles refer to these numbers.
  codigos(QStringLiteral("TA_UNIDADNEGOCIO"), {QStringLiteral("Codigo"), QStringLiteral("Descripcion")},
          std::array<std::pair<int, const char*>, 2>{{{1, "Hotel Tamblor"}, {2, "Restaurante"}}}, 4);
  {
    // Users ADMIN, RECEPCION, GERENCIA and NOCHE belong to unit 1. BAR belongs to unit 2 and is
    // the only inactive user. The reservations above store ADMIN or RECEPCION as Usuario.
    Insertador ins(a, QStringLiteral("ta_usuarios"),
                   {QStringLiteral("Nombre"), QStringLiteral("NombreCompleto"), QStringLiteral("Unegocio"),
                    QStringLiteral("verproforma"), QStringLiteral("Activo")});
    ins.Fila({QStringLiteral("ADMIN"), QStringLiteral("Administrador del sistema"), ClaveCodigo(1, 4), true, true});
    ins.Fila({QStringLiteral("RECEPCION"), QStringLiteral("Recepción - turno mañana"), ClaveCodigo(1, 4), false, true});
    ins.Fila({QStringLiteral("GERENCIA"), QStringLiteral("Gerencia general"), ClaveCodigo(1, 4), true, true});
    ins.Fila({QStringLiteral("NOCHE"), QStringLiteral("Conserjería nocturna"), ClaveCodigo(1, 4), false, true});
    ins.Fila({QStringLiteral("BAR"), QStringLiteral("Caja del bar"), ClaveCodigo(2, 4), false, false});
    terminar(ins);
  }
  {
    // A two-level menu. HOT and ADM are roots with no Padre and no process. Their entries name
    // their parent in Padre and sort by Orden.
    Insertador ins(a, QStringLiteral("TA_MENU"),
                   {QStringLiteral("Clave"), QStringLiteral("Nombre"), QStringLiteral("Proceso"),
                    QStringLiteral("Padre"), QStringLiteral("Orden")});
    ins.Fila({QStringLiteral("HOT"), QStringLiteral("Hotelería"), Variante::Nulo(), Variante::Nulo(), 1});
    ins.Fila({QStringLiteral("HOT01"), QStringLiteral("Actualización de Huéspedes"), QStringLiteral("TAMBLOR"),
              QStringLiteral("HOT"), 1});
    ins.Fila({QStringLiteral("HOT02"), QStringLiteral("Reservas"), QStringLiteral("RESERVAS"), QStringLiteral("HOT"), 2});
    ins.Fila({QStringLiteral("HOT03"), QStringLiteral("Habitaciones"), QStringLiteral("HABITACIONES"),
              QStringLiteral("HOT"), 3});
    ins.Fila({QStringLiteral("ADM"), QStringLiteral("Administración"), Variante::Nulo(), Variante::Nulo(), 2});
    ins.Fila({QStringLiteral("ADM01"), QStringLiteral("Configuración General"), QStringLiteral("CONFIGURACION"),
              QStringLiteral("ADM"), 1});
    ins.Fila({QStringLiteral("ADM02"), QStringLiteral("Tablas Generales"), QStringLiteral("TABLAS"),
              QStringLiteral("ADM"), 2});
    terminar(ins);
  }
  {
    // Grants each user the menu keys of TA_MENU it may open. ADMIN gets all five and BAR gets
    // none.
    Insertador ins(a, QStringLiteral("TA_TAREAS"), {QStringLiteral("USUARIO"), QStringLiteral("TAREA")});
    for (const char* t : {"HOT01", "HOT02", "HOT03", "ADM01", "ADM02"}) ins.Fila({QStringLiteral("ADMIN"), QString::fromLatin1(t)});
    for (const char* t : {"HOT01", "HOT02"}) ins.Fila({QStringLiteral("RECEPCION"), QString::fromLatin1(t)});
    for (const char* t : {"HOT01", "HOT02", "HOT03"}) ins.Fila({QStringLiteral("GERENCIA"), QString::fromLatin1(t)});
    ins.Fila({QStringLiteral("NOCHE"), QStringLiteral("HOT01")});
    terminar(ins);
  }

  // Configuration: the keys start-up loads, the price and lookup settings,
  // and the room states that the state lookup lists.
  {
    // ValorAux is always an empty text and PoliticaNegocio always false. Descripcion becomes NULL
    // where the table below leaves it empty.
    Insertador ins(a, QStringLiteral("TA_CONFIGURACION"),
                   {QStringLiteral("Clave"), QStringLiteral("Valor"), QStringLiteral("ValorAux"), QStringLiteral("Grupo"),
                    QStringLiteral("PoliticaNegocio"), QStringLiteral("Descripcion")});
    // The HESTADO_ rows name the room letters used above. F is listed but no demo room is put in
    // that state.
    const std::array<std::tuple<const char*, const char*, const char*, const char*>, 55> claves = {{
        {"MOSTRARSTOCKENCONSULTAS", "SI", "Consultas", "Colorea los artículos según su stock"},
        {"TITULOCLIENTES", "<Clientes>", "Consultas", "Texto guía de los campos de clientes"},
        {"TITULOPROVEEDORES", "<Proveedores>", "Consultas", "Texto guía de los campos de proveedores"},
        {"EXIGECLAVECONSULTALIKEARTICULOS", "NO", "Consultas", "Pide parte del código antes de listar artículos"},
        {"USACONSULTALIKE", "SI", "Consultas", "Busca el texto en cualquier parte del campo"},
        {"TOPCONSART", "1000", "Consultas", "Filas que muestran las consultas"},
        {"TOP_DEFAULT", "1000", "Consultas", "Filas por defecto"},
        {"STK_NIVEL1", "32768", "Consultas", "Color: con stock, sin punto de pedido"},
        {"STK_NIVEL2", "8388608", "Consultas", "Color: stock sobre el punto de pedido"},
        {"STK_NIVEL3", "255", "Consultas", "Color: stock bajo el punto de pedido"},
        {"STK_NIVEL4", "0", "Consultas", "Color: otros artículos"},
        {"CANTIDADDECIMALES", "2", "General", "Decimales de los importes"},
        {"CANTIDADDECIMALESVENTAS", "2", "Ventas", "Decimales de los importes de venta"},
        {"CANTIDADDECIMALESARTICULOS", "2", "Articulos", "Decimales de los precios"},
        {"CANTIDADDECIMALESMARKUP", "2", "Articulos", "Decimales del margen"},
        {"SS_CONFIDENCIALIDAD", "NO", "Seguridad", ""},
        {"USAMULTILESMONEDAS", "SI", "General", "Precios en varias monedas"},
        {"USAFACTURAPROFORMA", "NO", "Ventas", ""},
        {"USACCOSTO", "NO", "Contabilidad", ""},
        {"USA_STK_STOCK_UDKG", "NO", "Stock", ""},
        {"PERIODO", "2024", "Contabilidad", "Ejercicio en curso"},
        {"RAZONSOCIALPORUNEG", "NO", "General", ""},
        {"VALIDACODIGOBARRA", "SI", "Articulos", ""},
        {"CFONDO", "12648447", "General", "Color de fondo del campo activo"},
        {"CLETRA", "0", "General", "Color de letra"},
        {"MODULOORDENDETRABAJO", "NO", "General", ""},
        {"UTILIZARFECHADIA", "NO", "General", ""},
        {"ASIGNACIONAUTOMATICADELOTEING", "NO", "Stock", ""},
        {"ASIGNACIONAUTOMATICADELOTEINGOP", "NO", "Stock", ""},
        {"CONDIVAEMPRESA", "1", "Impuestos", "Condición de IVA de la empresa"},
        {"PIVA", "21", "Impuestos", "Tasa general de IVA"},
        {"CLASEPRECIOVENTA", "1", "Articulos", "Clase de precio de venta por defecto"},
        {"CLASEPRECIOCOMPULSA", "2", "Articulos", ""},
        {"CLASEPRECIOSUGERIDO", "3", "Articulos", ""},
        {"CLASEPRECIOOFERTA", "4", "Articulos", ""},
        {"NOM_PCLASE1", "Lista", "Articulos", ""},
        {"NOM_PCLASE2", "Mostrador", "Articulos", ""},
        {"NOM_PCLASE3", "Sugerido", "Articulos", ""},
        {"NOM_PCLASE4", "Oferta", "Articulos", ""},
        {"NOM_PCLASE5", "Huésped", "Articulos", ""},
        {"NOM_PCLASE6", "Empresas", "Articulos", ""},
        {"NOM_PCLASE7", "Agencias", "Articulos", ""},
        {"NOM_PCLASE8", "Personal", "Articulos", ""},
        {"MAESTROARTICULOCONIVA", "SI", "Articulos", "Los precios del maestro incluyen IVA"},
        {"CLASE2CONIVA", "SI", "Articulos", ""},
        {"COMPRAIMPORTELISTABRUTO", "NO", "Compras", "Las compras toman el precio de lista sin descuentos"},
        {"COMPRASOLOLODELISTA", "NO", "Compras", "Un artículo fuera de la lista de compra vale 0"},
        {"PRECIOSFINALES", "NO", "Articulos", "Los precios incluyen impuestos internos"},
        {"ARTICULOSPERMITEALTAAUTOMATICA", "SI", "Articulos", "Alta rápida de artículos desde las consultas"},
        {"CONSULTAPORCODIGO", "NO", "Consultas", ""},
        {"HESTADO_L", "Libre", "Hotel", "Estado de habitación"},
        {"HESTADO_O", "Ocupada", "Hotel", "Estado de habitación"},
        {"HESTADO_R", "Reservada", "Hotel", "Estado de habitación"},
        {"HESTADO_M", "Mantenimiento", "Hotel", "Estado de habitación"},
        {"HESTADO_F", "Fuera de servicio", "Hotel", "Estado de habitación"},
    }};
    // Keys and groups are ASCII and written as Latin-1. Values and descriptions may carry accents,
    // so they go through UTF-8.
    for (const auto& [clave, valor, grupo, descripcion] : claves)
      ins.Fila({QString::fromLatin1(clave), QString::fromUtf8(valor), QString(), QString::fromLatin1(grupo), false,
                NuloSiVacio(QString::fromUtf8(descripcion))});
    terminar(ins);
  }

  // Code tables behind the lookups.
  codigos(QStringLiteral("TA_RUBROS"), {QStringLiteral("IdRubro"), QStringLiteral("Descripcion")},
          std::array<std::pair<int, const char*>, 6>{
              {{1, "Bebidas"}, {2, "Comidas"}, {3, "Minibar"}, {4, "Servicios"}, {5, "Lavandería"}, {6, "Excursiones"}}},
          4);
  // Articles refer to these unit numbers. 4 (Caja) and 2, 3, 1 are also the units of the bar codes
  // from CodigosArticulo.
  codigos(QStringLiteral("TA_UNIDAD"), {QStringLiteral("IdUnidad"), QStringLiteral("Descripcion")},
          std::array<std::pair<int, const char*>, 5>{
              {{1, "Unidad"}, {2, "Kilogramo"}, {3, "Litro"}, {4, "Caja"}, {5, "Servicio"}}},
          4);
  // Type 1 articles are treated below as goods, with bar code, stock and a purchase row. Type 2
  // are services.
  codigos(QStringLiteral("TA_TIPOARTICULO"), {QStringLiteral("IdTipo"), QStringLiteral("Descripcion")},
          std::array<std::pair<int, const char*>, 3>{{{1, "Mercadería"}, {2, "Servicio"}, {3, "Insumo"}}}, 4);
  {
    // Deposits 1 and 2 belong to unit 1 and deposit 3 (Cocina) to unit 2. Stock is written only in
    // deposits 1 and 2.
    Insertador ins(a, QStringLiteral("TA_DEPOSITO"),
                   {QStringLiteral("IdDeposito"), QStringLiteral("Descripcion"), QStringLiteral("UnidadNegocio")});
    ins.Fila({ClaveCodigo(1, 4), QStringLiteral("Depósito central"), ClaveCodigo(1, 4)});
    ins.Fila({ClaveCodigo(2, 4), QStringLiteral("Bar del lobby"), ClaveCodigo(1, 4)});
    ins.Fila({ClaveCodigo(3, 4), QStringLiteral("Cocina"), ClaveCodigo(2, 4)});
    terminar(ins);
  }
  {
    // Family ids are text whose prefixes make the tree: 131 sits under 13, which sits under 1.
    // They are stored as given, without ClaveCodigo.
    Insertador ins(a, QStringLiteral("TA_FAMILIAS"), {QStringLiteral("IdFamilia"), QStringLiteral("Descripcion")});
    const std::array<std::pair<const char*, const char*>, 10> familias = {{{"1", "Alimentos y bebidas"},
                                                                           {"11", "Bebidas sin alcohol"},
                                                                           {"12", "Bebidas con alcohol"},
                                                                           {"13", "Comidas"},
                                                                           {"131", "Desayunos"},
                                                                           {"132", "Platos principales"},
                                                                           {"2", "Servicios"},
                                                                           {"21", "Lavandería"},
                                                                           {"22", "Traslados"},
                                                                           {"23", "Excursiones"}}};
    for (const auto& [id, d] : familias) ins.Fila({QString::fromLatin1(id), QString::fromUtf8(d)});
    terminar(ins);
  }
  // The numbers are the banks' own codes, not a sequence.
  codigos(QStringLiteral("TA_BANCOS"), {QStringLiteral("IdBanco"), QStringLiteral("Descripcion")},
          std::array<std::pair<int, const char*>, 5>{{{7, "Banco de Galicia"},
                                                      {11, "Banco de la Nación Argentina"},
                                                      {14, "Banco de la Provincia de Buenos Aires"},
                                                      {72, "Banco Santander Argentina"},
                                                      {285, "Banco Macro"}}},
          4);
  codigos(QStringLiteral("TA_VENDEDORES"), {QStringLiteral("IdVendedor"), QStringLiteral("Nombre")},
          std::array<std::pair<int, const char*>, 4>{
              {{1, "Sosa, Mariela"}, {2, "Peña, Ramiro"}, {3, "Agencia propia"}, {4, "Ventas corporativas"}}},
          4);
  codigos(QStringLiteral("TA_TECNICOS"), {QStringLiteral("IdTecnico"), QStringLiteral("Nombre")},
          std::array<std::pair<int, const char*>, 3>{
              {{1, "Quiroga, Néstor (electricidad)"}, {2, "Ibáñez, Hugo (plomería)"}, {3, "Frío Sur S.R.L."}}},
          4);
  codigos(QStringLiteral("TA_TAREASTECNICAS"), {QStringLiteral("IdTarea"), QStringLiteral("Descripcion")},
          std::array<std::pair<int, const char*>, 4>{{{1, "Limpieza profunda"},
                                                      {2, "Revisión de aire acondicionado"},
                                                      {3, "Cambio de blancos"},
                                                      {4, "Pintura"}}},
          4);
  codigos(QStringLiteral("MA_MANTENIMIENTOS"), {QStringLiteral("Codigo"), QStringLiteral("Descripcion")},
          std::array<std::pair<int, const char*>, 3>{{{1, "Caldera - service anual"},
                                                      {2, "Ascensor - control mensual"},
                                                      {3, "Piscina - tratamiento del agua"}}},
          4);
  // Codes 1, 6 and 11 are invoices A, B and C, and 3 and 8 the credit notes A and B.
  codigos(QStringLiteral("TA_COMPROBANTES"), {QStringLiteral("Codigo"), QStringLiteral("Descripcion")},
          std::array<std::pair<int, const char*>, 5>{{{1, "Factura A"},
                                                      {6, "Factura B"},
                                                      {11, "Factura C"},
                                                      {3, "Nota de crédito A"},
                                                      {8, "Nota de crédito B"}}},
          4);
  {
    // Cost centres use the same prefix tree as the families: 11 under 1, 21 under 2.
    Insertador cc(a, QStringLiteral("TA_CCOSTO"), {QStringLiteral("Codigo"), QStringLiteral("Descripcion")});
    for (const auto& [c, d] : std::array<std::pair<const char*, const char*>, 4>{
             {{"1", "Alojamiento"}, {"11", "Habitaciones"}, {"2", "Gastronomía"}, {"21", "Bar"}}})
      cc.Fila({QString::fromLatin1(c), QString::fromUtf8(d)});
    terminar(cc);
    Insertador pos(a, QStringLiteral("MA_POSICIONES"), {QStringLiteral("IdPosicion"), QStringLiteral("Descripcion")});
    for (const auto& [c, d] : std::array<std::pair<const char*, const char*>, 3>{
             {{"A", "Estantería A"}, {"A1", "Estantería A, nivel 1"}, {"B", "Cámara de frío"}}})
      pos.Fila({QString::fromLatin1(c), QString::fromUtf8(d)});
    terminar(pos);
  }

  // Clients, suppliers, contacts and addresses.
  {
    // A fresh Documentos, so client and supplier CUITs are checked against each other but not
    // against the guests' CUITs.
    Documentos docs(azar);
    Insertador cli(a, QStringLiteral("MA_CLIENTES"),
                   {QStringLiteral("Codigo"), QStringLiteral("Razon_Social"), QStringLiteral("Contacto"),
                    QStringLiteral("Numero_Documento"), QStringLiteral("Domicilio"), QStringLiteral("Localidad"),
                    QStringLiteral("IdProvincia"), QStringLiteral("idCondIva"), QStringLiteral("Telefono"),
                    QStringLiteral("Email"), QStringLiteral("Codigo_Sucursal"), QStringLiteral("Dada_De_Baja")});
    const std::array<const char*, 14> clientes = {
        "Agencia Viajes del Sur S.R.L.", "Andes Travel S.A.",          "Turismo Iguazú S.R.L.",
        "Eventos & Congresos S.A.",      "Club Atlético Ñuñoa",        "Universidad Nacional del Comahue",
        "Petroquímica Austral S.A.",     "Consultora O'Brien S.R.L.",  "Federación Argentina de Ajedrez",
        "Laboratorios Bagó Sur S.A.",    "Hospital Privado del Este",  "Colegio de Escribanos",
        "Turismo Estudiantil Güemes",    "Municipalidad de Tafí del Valle"};
    // Client codes follow the list order, 1 to 14. The fifth client, the Club Atlético, is the one
    // marked as dropped.
    int n = 0;
    for (const char* c : clientes) {
      ++n;
      const Localidad& loc = azar.De(kLocalidades);
      const QString contacto = QString::fromUtf8(azar.De(kNombresMujer)) + QLatin1Char(' ') + QString::fromUtf8(azar.De(kApellidos));
      // Every client is Responsable Inscripto with branch code 1. Each e-mail is numbered by the
      // client code, so no two clients share one.
      cli.Fila({ClaveCodigo(n, 4), QString::fromUtf8(c), contacto, docs.CuitEmpresa(), Domicilio(azar),
                QString::fromUtf8(loc.nombre), ClaveCodigo(loc.provincia, 4), ClaveCodigo(kRespInscripto, 4),
                Telefono(azar, loc.area), QStringLiteral("reservas@cliente%1.com.ar").arg(n), ClaveCodigo(1, 6), n == 5});
    }
    terminar(cli);
    Insertador pro(a, QStringLiteral("MA_PROVEEDORES"),
                   {QStringLiteral("Codigo"), QStringLiteral("Razon_Social"), QStringLiteral("Contacto"),
                    QStringLiteral("Numero_Documento"), QStringLiteral("Domicilio"), QStringLiteral("Localidad"),
                    QStringLiteral("Telefono"), QStringLiteral("Dada_De_Baja")});
    const std::array<const char*, 10> proveedores = {
        "Distribuidora La Serenísima", "Bodega Norton S.A.", "Lavadero Industrial El Ñandú", "Panificadora Don Ñoño",
        "Blanquería Textil Güemes",    "Gas del Sur S.A.",   "Aguas Danone de Argentina",    "Cervecería Quilmes",
        "Frigorífico D'Agostino",      "Limpieza Total S.R.L."};
    // Suppliers take codes 1 to 10 in list order, so supplier 2 is the winery and 7 the water
    // company named by CodigosArticulo. The tenth is marked as dropped.
    n = 0;
    for (const char* p : proveedores) {
      ++n;
      const Localidad& loc = azar.De(kLocalidades);
      pro.Fila({ClaveCodigo(n, 4), QString::fromUtf8(p), QString::fromUtf8(azar.De(kNombresVaron)), docs.CuitEmpresa(),
                Domicilio(azar), QString::fromUtf8(loc.nombre), Telefono(azar, loc.area), n == 10});
    }
    terminar(pro);
  }
  {
    Insertador con(a, QStringLiteral("MA_CONTACTOS"),
                   {QStringLiteral("Nombre_y_Apellido"), QStringLiteral("Domicilio"), QStringLiteral("Localidad"),
                    QStringLiteral("Telefono")});
    // The table gets 20 contacts, each with a drawn town, address and phone.
    for (int i = 0; i < 20; ++i) {
      const Localidad& loc = azar.De(kLocalidades);
      con.Fila({QString::fromUtf8(azar.De(kNombresVaron)) + QLatin1Char(' ') + QString::fromUtf8(azar.De(kApellidos)),
                Domicilio(azar), QString::fromUtf8(loc.nombre), Telefono(azar, loc.area)});
    }
    terminar(con);
    Insertador des(a, QStringLiteral("MA_DESTINATARIOS"),
                   {QStringLiteral("Cliente"), QStringLiteral("Codigo"), QStringLiteral("Sucursal"),
                    QStringLiteral("Nombre"), QStringLiteral("Domicilio")});
    // Fixed widths: the lookup cuts the joined id at 4, 16 and 6 characters.
    for (int i = 1; i <= 6; ++i)
      des.Fila({ClaveCodigo(1 + i % 3, 4), ClaveCodigo(i, 16), ClaveCodigo(1, 6),
                QStringLiteral("Sucursal %1").arg(i), Domicilio(azar)});
    // With Cliente = 1 + i % 3, branches 1..6 go to clients 2, 3, 1, 2, 3, 1. Each of the first
    // three clients gets two.
    terminar(des);
    Insertador loc(a, QStringLiteral("MAPINFO_LOCALIDADES"),
                   {QStringLiteral("LOCALIDAD"), QStringLiteral("PARTIDO"), QStringLiteral("Cod_postal")});
    std::set<QString> vistas;
    for (const auto& l : kLocalidades) {
      // Keeps a town name only the first time it appears. The three Buenos Aires city rows
      // collapse to one with postal code 1425, leaving 58 rows.
      if (!vistas.insert(QString::fromUtf8(l.nombre)).second) continue;
      // PARTIDO holds the province's name rather than a district.
      loc.Fila({QString::fromUtf8(l.nombre), NombreProvincia(l.provincia), QString::fromLatin1(l.cp)});
    }
    terminar(loc);
    Insertador calles(a, QStringLiteral("MAPINFO_CALLES"), {QStringLiteral("STREET"), QStringLiteral("LOCALIDAD")});
    // Each of the 32 streets is written for the same three towns, making 96 rows.
    for (const char* c : kCalles)
      for (const char* l : {"Rosario", "Córdoba", "San Carlos de Bariloche"})
        calles.Fila({QString::fromUtf8(c), QString::fromUtf8(l)});
    terminar(calles);
    Insertador mail(a, QStringLiteral("MA_EMAIL"),
                    {QStringLiteral("Evento"), QStringLiteral("Asunto"), QStringLiteral("Destinatarios")});
    mail.Fila({QStringLiteral("RESERVA_CONFIRMADA"), QStringLiteral("Confirmación de su reserva"),
               QStringLiteral("reservas@hoteltamblor.com.ar")});
    mail.Fila({QStringLiteral("RESERVA_CANCELADA"), QStringLiteral("Cancelación de reserva"),
               QStringLiteral("reservas@hoteltamblor.com.ar")});
    mail.Fila({QStringLiteral("FALTANTE_STOCK"), QStringLiteral("Faltante de stock"),
               QStringLiteral("compras@hoteltamblor.com.ar")});
    terminar(mail);
  }

  // Chart of accounts.
  {
    // Nivel is counted from the code, not stored in the table below.
    Insertador ins(a, QStringLiteral("MA_CUENTAS"),
                   {QStringLiteral("Codigo"), QStringLiteral("CodigoOpcional"), QStringLiteral("Descripcion"),
                    QStringLiteral("Titulo"), QStringLiteral("TipoVista"), QStringLiteral("Nivel")});
    const std::array<std::tuple<const char*, const char*, const char*, bool, const char*>, 22> cuentas = {{
        {"1", "", "ACTIVO", true, ""},
        {"1.1", "", "Caja y Bancos", true, ""},
        {"1.1.01", "CAJA", "Caja recepción", false, "CO"},
        {"1.1.02", "CAJABAR", "Caja bar", false, "CO"},
        {"1.1.03", "BNA", "Banco de la Nación Argentina c/c", false, "CO"},
        {"1.1.04", "GAL", "Banco de Galicia c/c", false, "CO"},
        {"1.2", "", "Créditos", true, ""},
        {"1.2.01", "DEUVTAS", "Deudores por ventas", false, "CL"},
        {"1.2.02", "TARJ", "Tarjetas de crédito a cobrar", false, "CO"},
        {"2", "", "PASIVO", true, ""},
        {"2.1", "", "Deudas comerciales", true, ""},
        {"2.1.01", "PROV", "Proveedores", false, "PR"},
        {"2.1.02", "PROVSERV", "Proveedores de servicios", false, "PR"},
        {"2.1.03", "ACRVAR", "Acreedores varios", false, "PR"},
        {"2.2", "", "Deudas fiscales", true, ""},
        {"2.2.01", "IVADF", "IVA débito fiscal", false, "CO"},
        {"4", "", "INGRESOS", true, ""},
        {"4.1.01", "ALOJ", "Ventas de alojamiento", false, "CO"},
        {"4.1.02", "GASTRO", "Ventas de gastronomía", false, "CO"},
        {"5", "", "EGRESOS", true, ""},
        {"5.1.01", "MERC", "Costo de mercaderías", false, "CO"},
        {"5.1.02", "SUELDOS", "Sueldos y jornales", false, "CO"},
    }};
    for (const auto& [codigo, opcional, descripcion, titulo, vista] : cuentas) {
      const QString c = QString::fromLatin1(codigo);
      // The optional code and the view type become NULL for title accounts, which leave them
      // empty.
      ins.Fila({c, NuloSiVacio(QString::fromLatin1(opcional)), QString::fromUtf8(descripcion), titulo,
                NuloSiVacio(QString::fromLatin1(vista)), static_cast<int>(c.count(QLatin1Char('.')) + 1)});
    }
    terminar(ins);
  }

  // Exchange rates of the last ninety days: peso, dollar, euro, real, Uruguayan peso.
  {
    Insertador ins(a, QStringLiteral("ta_cotizacion"),
                   {QStringLiteral("fecha_hora"), QStringLiteral("Moneda1"), QStringLiteral("Moneda2"),
                    QStringLiteral("Moneda3"), QStringLiteral("Moneda4"), QStringLiteral("Moneda5")});
    // The dollar starts at 870 ninety days ago and follows a random walk to today.
    double dolar = 870.0;
    // Covers the 91 days from 90 days ago to today inclusive.
    for (int d = -90; d <= 0; ++d) {
      const QDate dia = hoy.addDays(d);
      // Saturdays and Sundays (dayOfWeek 6 and 7) get no rate and take no draw. So the walk also
      // depends on which weekdays the window holds.
      if (dia.dayOfWeek() > 5) continue;
      // Each weekday moves the dollar by -3.0 to +6.0 in steps of 0.1.
      dolar += azar.Entre(-30, 60) / 10.0;
      // The peso is always 1. The euro is the dollar times 1.08, the real the dollar divided by
      // 5.1, and the Uruguayan peso the dollar divided by 39.5.
      ins.Fila({Fecha(dia), Dinero(1), Dinero(dolar), Dinero(dolar * 1.08), Dinero(dolar / 5.1), Dinero(dolar / 39.5)});
    }
    terminar(ins);
  }

  // Articles, their price list and stock.
  {
    struct Articulo {
      const char* descripcion;
      int rubro, unidad, tipo;
      const char* familia;
      double costo;
    };
    // Positions in this table become article numbers 1..37, and the updates below refer to them by
    // number. 1 to 3 are waters and cola, 6 is the beer, 31 the airport transfer and 36 the dental
    // kit, which is suspended.
    const std::array<Articulo, 37> articulos = {{
        {"Agua mineral sin gas 500 ml", 3, 1, 1, "11", 450},
        {"Agua mineral con gas 500 ml", 3, 1, 1, "11", 450},
        {"Gaseosa cola 500 ml", 3, 1, 1, "11", 700},
        {"Gaseosa lima-limón 500 ml", 3, 1, 1, "11", 700},
        {"Jugo de naranja exprimido", 1, 1, 1, "11", 900},
        {"Cerveza rubia 473 ml", 3, 1, 1, "12", 1100},
        {"Cerveza negra artesanal 500 ml", 1, 1, 1, "12", 1600},
        {"Vino Malbec 750 ml", 1, 1, 1, "12", 5200},
        {"Vino Torrontés 750 ml", 1, 1, 1, "12", 4800},
        {"Espumante extra brut 750 ml", 1, 1, 1, "12", 7500},
        {"Fernet con cola", 1, 1, 1, "12", 1900},
        {"Café expreso", 1, 1, 1, "11", 600},
        {"Café con leche y medialunas", 2, 1, 1, "131", 1500},
        {"Desayuno continental", 2, 5, 2, "131", 3500},
        {"Desayuno americano", 2, 5, 2, "131", 5200},
        {"Alfajor de chocolate", 3, 1, 1, "1", 500},
        {"Maní salado 100 g", 3, 1, 1, "1", 400},
        {"Papas fritas 90 g", 3, 1, 1, "1", 650},
        {"Tostado de jamón y queso", 2, 1, 1, "13", 2100},
        {"Milanesa napolitana con papas", 2, 1, 1, "132", 5600},
        {"Bife de chorizo con ensalada", 2, 1, 1, "132", 7800},
        {"Ñoquis caseros con tuco", 2, 1, 1, "132", 4300},
        {"Empanadas salteñas (docena)", 2, 1, 1, "132", 6200},
        {"Flan con dulce de leche", 2, 1, 1, "13", 1800},
        {"Almuerzo ejecutivo", 2, 5, 2, "132", 6500},
        {"Cena menú del día", 2, 5, 2, "132", 8200},
        {"Lavandería - camisa", 5, 5, 2, "21", 1500},
        {"Lavandería - pantalón", 5, 5, 2, "21", 1700},
        {"Lavandería - bolsa 5 kg", 5, 2, 2, "21", 6000},
        {"Estacionamiento por día", 4, 5, 2, "2", 3000},
        {"Traslado aeropuerto - hotel", 4, 5, 2, "22", 12000},
        {"Excursión Circuito Chico", 6, 5, 2, "23", 25000},
        {"Excursión Cerro Catedral", 6, 5, 2, "23", 32000},
        {"Cuna para bebé (por noche)", 4, 5, 2, "2", 0},
        {"Late check-out", 4, 5, 2, "2", 15000},
        {"Kit de higiene dental", 3, 1, 1, "1", 800},
        {"Vermut D'Angelo 750 ml", 1, 1, 1, "12", 6100},
    }};
    Insertador art(a, QStringLiteral("MA_ARTICULOS"),
                   {QStringLiteral("IdArticulo"), QStringLiteral("Descripcion"), QStringLiteral("CodigoBarra"),
                    QStringLiteral("IdUnidad"), QStringLiteral("IdRubro"), QStringLiteral("IdFamilia"),
                    QStringLiteral("IdTipo"), QStringLiteral("UsaSerie"), QStringLiteral("UsaLote"),
                    QStringLiteral("Exento"), QStringLiteral("Suspendido"), QStringLiteral("Moneda"),
                    QStringLiteral("Costo"), QStringLiteral("Precio1"), QStringLiteral("Precio2"),
                    QStringLiteral("Precio3"), QStringLiteral("Precio4"), QStringLiteral("Precio5"),
                    QStringLiteral("Impuestos"), QStringLiteral("PuntoPedido"), QStringLiteral("UnidadNegocio")});
    Insertador pre(a, QStringLiteral("MA_PRECIOS"),
                   {QStringLiteral("IdLista"), QStringLiteral("Nombre"), QStringLiteral("IdArticulo"),
                    QStringLiteral("IdArticuloProveedor"), QStringLiteral("IdUnidad"), QStringLiteral("TipoLista"),
                    QStringLiteral("IdMoneda"), QStringLiteral("ConIVA"), QStringLiteral("Costo"),
                    QStringLiteral("Precio1"), QStringLiteral("Precio2"), QStringLiteral("Precio3"),
                    QStringLiteral("Precio4"), QStringLiteral("Precio5"), QStringLiteral("FhDtoDesde"),
                    QStringLiteral("FhDtoHasta"), QStringLiteral("Dto4"), QStringLiteral("Dto7"), QStringLiteral("Rec1")});
    Insertador stk(a, QStringLiteral("MA_STOCK"),
                   {QStringLiteral("IdArticulo"), QStringLiteral("IdDeposito"), QStringLiteral("Stock")});
    // Filled while the articles are added, but applied only after MA_ARTICULOS has been flushed,
    // because the UPDATE needs the rows to exist.
    std::vector<std::vector<Variante>> codigos;
    int n = 0;
    for (const auto& x : articulos) {
      ++n;
      // Articles are keyed in the 25-wide form. Every later reference uses ClaveCodigo(n, 25) with
      // the same width.
      const QString id = ClaveCodigo(n, 25);
      // An EAN-13 of the Argentine range with its check digit.
      QString ean = QStringLiteral("779%1").arg(azar.Entre(100000000, 999999999));
      // Weights alternate 1, 3, 1, 3 from the first of the twelve digits.
      int suma = 0;
      for (int i = 0; i < 12; ++i) suma += ean[i].digitValue() * (i % 2 == 0 ? 1 : 3);
      // The check digit completes the sum to a multiple of ten. A sum of 47 gives 3, and a sum of
      // 50 gives (10 - 0) % 10 = 0.
      ean += QString::number((10 - suma % 10) % 10);
      // Only type 1 goods get a bar code, extra codes, a reorder point, a purchase row and stock.
      const bool mercaderia = x.tipo == 1;
      // The sale price is cost × 1.8. The other classes are 1.1, 1.25, 0.9 and 0.95 of it. Cost
      // 450 gives 810, 891, 1012.5, 729 and 769.5.
      const double precio = x.costo * 1.8;
      if (mercaderia) codigos.push_back(CodigosArticulo(n, id, ean, QByteArray(x.familia)));
      // Excursions (category 6) are tax-exempt and only article 36 is suspended. The reorder point
      // is drawn only for goods. Meals (category 2) belong to business unit 2 and everything else
      // to unit 1.
      art.Fila({id, QString::fromUtf8(x.descripcion), mercaderia ? Variante(ean) : Variante::Nulo(),
                ClaveCodigo(x.unidad, 4), ClaveCodigo(x.rubro, 4), QString::fromLatin1(x.familia), ClaveCodigo(x.tipo, 4),
                false, false, x.rubro == 6, n == 36, QStringLiteral("1"), Dinero(x.costo), Dinero(precio),
                Dinero(precio * 1.1), Dinero(precio * 1.25), Dinero(precio * 0.9), Dinero(precio * 0.95),
                Dinero(0), mercaderia ? Variante(Decimal::DesdeEntero(azar.Entre(0, 24))) : Variante::Nulo(),
                ClaveCodigo(x.rubro == 2 ? 2 : 1, 4)});
      // Every article has a sale row in list 1 with prices including VAT. This row takes no draws.
      pre.Fila({ClaveCodigo(1, 4), QString::fromUtf8(x.descripcion), id, Variante::Nulo(), ClaveCodigo(x.unidad, 4),
                QStringLiteral("V"), QStringLiteral("1"), true, Dinero(x.costo), Dinero(precio), Dinero(precio * 1.1),
                Dinero(precio * 1.25), Dinero(precio * 0.9), Dinero(precio * 0.95), Variante::Nulo(), Variante::Nulo(),
                Variante::Nulo(), Variante::Nulo(), Variante::Nulo()});
      if (mercaderia) {
        // The purchase row in list 2 has the cost as its only price, without VAT. It carries a
        // discount window from 30 days ago to 60 days ahead, with discounts 4 and 7 at 5 and 2.5
        // and surcharge 1 at 1.5.
        pre.Fila({ClaveCodigo(2, 4), QString::fromUtf8(x.descripcion), id,
                  QStringLiteral("P-%1").arg(n, 4, 10, QLatin1Char('0')), ClaveCodigo(x.unidad, 4), QStringLiteral("C"),
                  QStringLiteral("1"), false, Dinero(x.costo), Dinero(x.costo), Variante::Nulo(), Variante::Nulo(),
                  Variante::Nulo(), Variante::Nulo(), Fecha(hoy.addDays(-30)), Fecha(hoy.addDays(60)), 5.0, 2.5, 1.5});
        // Stock in the central deposit ranges from -2 to 120, so a few goods start below zero.
        stk.Fila({id, ClaveCodigo(1, 4), Decimal::DesdeEntero(azar.Entre(-2, 120))});
        // Drinks and minibar goods (categories 1 and 3) also get 0 to 30 units in the lobby bar
        // deposit.
        if (x.rubro == 3 || x.rubro == 1) stk.Fila({id, ClaveCodigo(2, 4), Decimal::DesdeEntero(azar.Entre(0, 30))});
      }
    }
    // The articles are flushed before their price and stock rows, which name them.
    terminar(art);
    terminar(pre);
    terminar(stk);
    // One UPDATE per good, with the thirteen values in CodigosArticulo's order. A failed row adds
    // the connection's errors and the next one still runs.
    for (const auto& c : codigos)
      if (!a.EjecutarSQL(QStringLiteral("UPDATE MA_ARTICULOS SET CodigoBarraDUN = ?, UD_TTE = ?, CodigoBarra1 = ?, "
                                        "UMCB1 = ?, CodigoBarra2 = ?, UMCB2 = ?, CodigoBarra3 = ?, UMCB3 = ?, "
                                        "CodigoBarra4 = ?, UMCB4 = ?, CodigoArtProveedor = ?, CuentaProveedor = ? "
                                        "WHERE IdArticulo = ?"),
                         c))
        errores << ListaErrores(a);

    // Price cases: an offer week on three articles of list 1, internal taxes
    // on the beer, and in the purchase list the further discounts and
    // surcharges, a discount window given backwards and one that expired.
    const QString l1 = ClaveCodigo(1, 4), l2 = ClaveCodigo(2, 4);
    // Runs one parameterised statement and keeps its errors. The remaining updates run regardless.
    auto actualizar = [&](const QString& sql, const std::vector<Variante>& valores) {
      if (!a.EjecutarSQL(sql, valores)) errores << ListaErrores(a);
    };
    // Articles 1 to 3 of list 1 are on offer from three days ago to 23:59 three days ahead, so
    // today is always inside the window.
    for (int n : {1, 2, 3})
      actualizar(QStringLiteral("UPDATE MA_PRECIOS SET fhofertadesde = ?, fhofertahasta = ? WHERE IdLista = ? AND IdArticulo = ?"),
                 {Fecha(hoy.addDays(-3)), Fecha(hoy.addDays(3), 23, 59), l1, ClaveCodigo(n, 25)});
    // The airport transfer is priced in dollars (currency 2), in the master
    // and in list 1.
    const QString traslado = ClaveCodigo(31, 25);
    // These values are the usual ratios applied to a cost of 10: 10 × 1.8 = 18, then 19.8, 22.5,
    // 16.2 and 17.1. The currency is 2, the dollar.
    actualizar(QStringLiteral("UPDATE MA_ARTICULOS SET Moneda = '2', Costo = 10, Precio1 = 18, Precio2 = 19.8, "
                              "Precio3 = 22.5, Precio4 = 16.2, Precio5 = 17.1 WHERE IdArticulo = ?"),
               {traslado});
    // No list filter is needed: article 31 is a service and has only its list 1 row.
    actualizar(QStringLiteral("UPDATE MA_PRECIOS SET IdMoneda = '2', Costo = 10, Precio1 = 18, Precio2 = 19.8, "
                              "Precio3 = 22.5, Precio4 = 16.2, Precio5 = 17.1 WHERE IdArticulo = ?"),
               {traslado});
    actualizar(QStringLiteral("UPDATE MA_ARTICULOS SET Impuestos = ? WHERE IdArticulo = ?"), {Dinero(95), ClaveCodigo(6, 25)});
    // Article 6 has rows in lists 1 and 2, and both get the internal taxes.
    actualizar(QStringLiteral("UPDATE MA_PRECIOS SET Impuestos = ? WHERE IdArticulo = ?"), {Dinero(95), ClaveCodigo(6, 25)});
    // Article 1 in list 2 gets the further discounts 5, 6, 8 and 9 and surcharges 2 and 3, on top
    // of those set when the row was inserted.
    actualizar(QStringLiteral("UPDATE MA_PRECIOS SET Dto5 = 3, Dto6 = 2, Dto8 = 1, Dto9 = 0.5, Rec2 = 2, Rec3 = 1 "
                              "WHERE IdLista = ? AND IdArticulo = ?"),
               {l2, ClaveCodigo(1, 25)});
    // The window of article 2 begins ten days ahead and ends ten days ago, so its start lies after
    // its end.
    actualizar(QStringLiteral("UPDATE MA_PRECIOS SET FhDtoDesde = ?, FhDtoHasta = ?, Dto5 = 10, Dto8 = 10 "
                              "WHERE IdLista = ? AND IdArticulo = ?"),
               {Fecha(hoy.addDays(10)), Fecha(hoy.addDays(-10)), l2, ClaveCodigo(2, 25)});
    // The window of article 3 ended 30 days ago, so its discounts no longer apply today.
    actualizar(QStringLiteral("UPDATE MA_PRECIOS SET FhDtoDesde = ?, FhDtoHasta = ? WHERE IdLista = ? AND IdArticulo = ?"),
               {Fecha(hoy.addDays(-60)), Fecha(hoy.addDays(-30)), l2, ClaveCodigo(3, 25)});
  }

  // All gathered errors, one per line, decide how the transaction is closed. The text is empty
  // when every step succeeded.
  return CerrarTransaccion(a, errores.join(QLatin1Char('\n')));
}

// Benchmark guests: document numbers far from the demo ones (all DNIs from
// 50,000,000 up), simple names and addresses, one block insert per 200 rows.
QString GenerarHuespedes(AccesoDatos& a, int64_t cantidad, uint32_t semilla, bool alAzar) {
  // Zero or a negative count writes nothing and opens no transaction.
  if (cantidad <= 0) return {};
  // Mixing the seed keeps this sequence apart from the demo's, even when both use the same seed.
  Azar azar(semilla ^ 0x5bd1e995u);
  // Spreads the numbers evenly from 50,000,000 up to below 100,000,000. One million guests give a
  // step of 49, so the last number is 50,000,000 + 999,999 × 49 = 98,999,951. Above 49,999,999
  // guests the step stays at 1 and the numbers run past 99,999,999.
  const int64_t paso = std::max<int64_t>(1, 49'999'999 / cantidad);
  // The numbers' order; shuffled apart from the other data, which stays the same.
  std::vector<int64_t> numeros(static_cast<size_t>(cantidad));
  std::iota(numeros.begin(), numeros.end(), int64_t{0});
  // The shuffle has its own generator, so only the document each row gets changes. Names, towns
  // and phones come out the same with or without alAzar.
  if (alAzar) std::shuffle(numeros.begin(), numeros.end(), std::mt19937(semilla ^ 0x9e3779b9u));
  // A big page cache keeps the index pages of a long load in memory; an
  // engine that does not take the setting loads all the same, only slower.
  a.EjecutarSQL(QStringLiteral("PRAGMA cache_size = -262144"));
  // Any error the ignored setting left on the connection is cleared, so it is not reported as a
  // load error.
  a.ConexionADO().Errors().Clear();
  // All rows go in one transaction. If it cannot begin, the errors are returned and nothing is
  // written.
  if (!a.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION"))) return ListaErrores(a);
  // Rows are sent in block inserts of 200.
  Insertador ins(a, QStringLiteral("H_HUESPED"),
                 {QStringLiteral("NroDocumento"), QStringLiteral("Nombre"), QStringLiteral("Telefonos"),
                  QStringLiteral("Domicilio"), QStringLiteral("Localidad"), QStringLiteral("CPostal"),
                  QStringLiteral("IdProvincia"), QStringLiteral("idCondIva"), QStringLiteral("TipoDocumento"),
                  QStringLiteral("email")},
                 200);
  // The pools are converted to QString once, rather than once per row of a load that may run to
  // millions.
  std::vector<QString> nombres, apellidos, calles;
  for (const char* n : kNombresVaron) nombres.push_back(QString::fromUtf8(n));
  for (const char* n : kNombresMujer) nombres.push_back(QString::fromUtf8(n));
  for (const char* n : kApellidos) apellidos.push_back(QString::fromUtf8(n));
  for (const char* n : kCalles) calles.push_back(QString::fromUtf8(n));
  std::vector<std::array<QString, 3>> localidades;
  for (const auto& l : kLocalidades)
    localidades.push_back({QString::fromUtf8(l.nombre), QString::fromLatin1(l.cp), ClaveCodigo(l.provincia, 4)});
  // Every benchmark guest is a DNI holder and Consumidor Final.
  const QString dni = ClaveCodigo(kDni, 4), cf = ClaveCodigo(kConsumidorFinal, 4);
  // Generation stops at the first error the inserter reports, and the loop makes no further rows.
  for (int64_t i = 0; i < cantidad && ins.Error().isEmpty(); ++i) {
    const auto& nombre = nombres[static_cast<size_t>(azar.Entre(0, static_cast<int>(nombres.size()) - 1))];
    const auto& apellido = apellidos[static_cast<size_t>(azar.Entre(0, static_cast<int>(apellidos.size()) - 1))];
    const auto& loc = localidades[static_cast<size_t>(azar.Entre(0, static_cast<int>(localidades.size()) - 1))];
    // The document is the base plus the shuffled position times the step. The phone is a mobile of
    // eight digits, 40,000,000 to 69,999,999, after "15-". The address has no floor, and the
    // e-mail is always NULL.
    ins.Fila({QString::number(50'000'000 + numeros[static_cast<size_t>(i)] * paso), apellido + QStringLiteral(", ") + nombre,
              QStringLiteral("15-%1").arg(azar.Entre(40000000, 69999999)),
              calles[static_cast<size_t>(azar.Entre(0, static_cast<int>(calles.size()) - 1))] + QLatin1Char(' ') +
                  QString::number(azar.Entre(1, 4999)),
              loc[0], loc[1], loc[2], cf, dni, Variante::Nulo()});
  }
  // Flushes the last partial block. Its error, or any error kept from an earlier block, decides
  // how the transaction is closed.
  const QString error = ins.Terminar();
  return CerrarTransaccion(a, error);
}

}  // namespace tamblor::datos
