// The process entry, compiled under another name so that a test can call it.
#include "Forms.h"
#include "Unit1.h"

#define main ProcessEntry
#include "main.cpp" // NOLINT(bugprone-suspicious-include): the entry itself, renamed, is what is tested
