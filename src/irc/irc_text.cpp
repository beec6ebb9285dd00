#include "irc/irc_text.h"
