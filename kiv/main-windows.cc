#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "kiv/cli.h"
#include "kiv/utf16.h"

// wmain, since the narrow argv has been through the ANSI code page, which
// loses whatever it cannot represent.
int wmain(int argc, wchar_t** argv) {
  // Binary mode: text mode would turn each line feed into CR LF, and what
  // kiv writes must reach its reader byte for byte.
  // A stream with no file behind it (a program started without one) has no
  // mode to set.
  for (std::FILE* stream : {stdout, stderr}) {
    const int fd = _fileno(stream);
    if (fd >= 0 && _setmode(fd, _O_BINARY) == -1) {
      std::fputs("kiv: cannot set binary mode on standard output\n", stderr);
      return 1;
    }
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.push_back(kiv::utf16_to_utf8(argv[i]));
  return kiv::main_with_arguments(arguments);
}
