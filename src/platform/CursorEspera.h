// The wait cursor while the user-interface thread is busy with something
// that lets no event through (a synchronous request).
#pragma once

namespace tamblor {

// On over the whole program while the object lives, when it is made on the
// user-interface thread; nothing elsewhere.
class CursorEspera {
 public:
  CursorEspera();
  ~CursorEspera();
  CursorEspera(const CursorEspera&) = delete;
  CursorEspera& operator=(const CursorEspera&) = delete;

 private:
  bool puesto_ = false;
};

}  // namespace tamblor
