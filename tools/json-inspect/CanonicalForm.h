#pragma once
// The inspector's canonical text of a value: one line, ASCII only, the same for equal values,
// so that tests and people can compare what the reader produced.
//   null true false; numbers as %.17g; strings in double quotes with printable ASCII as is
//   (except \" and \\) and every other UTF-16 code unit as \uXXXX in lower-case hex;
//   [a,b]; {"k":v} with keys in ascending code-unit order; no value as (none).

#include <string>

#include "json/JSONValue.h"

std::string canonicalForm(const json::JSONValue& value);
