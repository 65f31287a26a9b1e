// While it lives, this thread meets file permissions as any user does, also
// when the tests run as root (in a container, say): root's power to write a
// read-only file is put aside from the thread's effective capabilities, and
// given back at the end. As another user it does nothing.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace tamblor::pruebas {

class SinPasarPermisos {
 public:
  SinPasarPermisos() {
    if (geteuid() != 0) return;
    if (syscall(SYS_capget, &cabecera_, antes_) != 0) return;
    __user_cap_data_struct ahora[2];
    std::memcpy(ahora, antes_, sizeof ahora);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      ahora[cap / 32].effective &= ~(1u << (cap % 32));
    puesto_ = syscall(SYS_capset, &cabecera_, ahora) == 0;
  }
  ~SinPasarPermisos() {
    if (puesto_) syscall(SYS_capset, &cabecera_, antes_);
  }
  SinPasarPermisos(const SinPasarPermisos&) = delete;
  SinPasarPermisos& operator=(const SinPasarPermisos&) = delete;

  // False when the thread still passes over permissions (root whose
  // capabilities could not be changed): a test of them cannot run.
  static bool Rige() {
    SinPasarPermisos p;
    return geteuid() != 0 || p.puesto_;
  }

 private:
  __user_cap_header_struct cabecera_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct antes_[2]{};
  bool puesto_ = false;
};

}  // namespace tamblor::pruebas
