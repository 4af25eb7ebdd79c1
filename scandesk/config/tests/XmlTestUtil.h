// Small helpers for the XML tests.
#pragma once

#include <string>
#include <string_view>

#include "testsupport/Utf16.h"
#include "win/strings.h"

