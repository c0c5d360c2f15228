#include "platform/crashlog/FException.h"

#include <cstring>

FException::FException(int32 c, const char* t) : code(c)
{
    text[0] = 0;
    if (t)
        std::strncpy(text, t, sizeof(text) - 1);
    text[sizeof(text) - 1] = 0;
}
