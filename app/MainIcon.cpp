// The program's icon, the image resource MAINICON, compiled in from its XPM source.
#include "Resources.h"

#include "mainicon.xpm"

namespace {

const TXpmResource mainIcon("MAINICON", mainicon);

} // namespace
