#pragma once
// The documents the JSON benchmark reads and writes, made in memory and the same on every run:
// a typical ad response (~1 KB), a flex markup answer (~30 KB) and a large mixed document
// (~5 MB of nested arrays, objects, strings with escapes and numbers).

#include <string>

std::string typicalAdResponse();
std::string flexMarkupResponse();
std::string largeMixedDocument();
