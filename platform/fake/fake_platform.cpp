// The fake platform (stub, to be written).
#include "platform/fake/fake_platform.h"
