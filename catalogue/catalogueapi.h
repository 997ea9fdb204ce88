#ifndef CATALOGUEAPI_H
#define CATALOGUEAPI_H

// The catalogue library's interface as C++ code includes it.  The C header
// names its record struct and its record look-up alike, which C++ warns about
// (the function hides the struct's constructor); nothing of ours constructs
// the struct by that name, so the warning is silenced for this header only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "vynmediadb.h"
#include "vynpopularity.h"
#pragma GCC diagnostic pop

#endif // CATALOGUEAPI_H
