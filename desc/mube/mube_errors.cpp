// The text of the MUBE reader's status for a text description that does not parse.
#include "desc/mube/mube_errors.h"

#include <cstdio>

#include "desc/desc_parse.h"
#include "desc/desc_store.h"
#include "desc/mube/mube_codes.h"

static_assert(MUBE_NOT_PARSED == DESC_MUBE_NOT_PARSED, "ParseMUBE answers the reader's status");

bool mube_error_str(int code, char *buffer, size_t size) {
  if (code != MUBE_NOT_PARSED) return false;
  if (buffer == nullptr || size == 0) return true;
  const DescParseFailure &failure = DescLastParseFailure(DESC_LANGUAGE_MUBE);
  std::snprintf(buffer, size, "MUBE: the description %s did not parse: %s at line %d.",
                failure.file.c_str(), failure.message.c_str(), failure.line);
  return true;
}
