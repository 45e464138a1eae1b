#pragma once

#include <cstdio>

/// The child side of TPodprocesSesitu: `kalkula-vymena sesit FILE
/// [--vzorce]` reads the sheet in this process and writes it to standard
/// output as TSesitProtokol has it. Exit codes: 0 written, 2 usage,
/// TPodprocesSesitu::KodChyby the sheet refused (the Czech reason on standard
/// error), TPodprocesSesitu::KodPameti out of memory, 1 the output failed.
/// A crash is the parent's to report.
class TCteniSesitu final
{
public:
    static int Run(int argc, char* argv[], std::FILE* out, std::FILE* err);
};
