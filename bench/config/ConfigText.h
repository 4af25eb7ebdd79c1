// A Config.xml as the program writes it, holding a book tree of n pages.
#pragma once

#include <string>

std::u16string ConfigTextWithPages(int pages);
