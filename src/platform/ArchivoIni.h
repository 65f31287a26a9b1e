// The settings-file reader: INI files, read only.
#pragma once

#include <QString>

namespace tamblor {

class ArchivoIni {
 public:
  // The value of the key in the section, or `defecto` when the file, the
  // section or the key is missing. Sections and keys are compared without
  // regard to case and the first match wins; the value is trimmed and loses
  // one pair of enclosing double quotes. A file named without a folder is
  // looked for in the program folder.
  QString LeerValor(const QString& archivo, const QString& seccion, const QString& clave,
                    const QString& defecto = {}) const;
};

}  // namespace tamblor
