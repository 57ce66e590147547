// Placement of the code that runs only while the program starts and ends.
#pragma once

// RTL_STARTUP_CODE marks a function that runs only at start-up or shutdown: the units'
// initializations and finalizations and the registrations only they make. The compiler puts
// such a function in a section of its own name under ".text.startup", which the linker's
// default script gathers beside the static initializers the compiler places there. Start-up
// then reads in a few pages of the program's code together, instead of a page (and the pages
// the kernel maps around it) in the stretch of every unit it calls. Only ordinary functions
// defined in a .cpp file carry it (not inline functions or templates, which the linker keeps
// in groups of their own).
#if defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define RTL_STARTUP_CODE __attribute__((section(".text.startup.rv")))
#else
#define RTL_STARTUP_CODE
#endif
