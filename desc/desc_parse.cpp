// Drives the generated scanner and parser of a language over one file.
#include "desc/desc_parse.h"

#include "desc/desc_language.h"

namespace {

struct LanguageParser {
  DescLanguage *state;
  FILE **input;
  int (*parse)();
  int (*release_scanner)();
};

const LanguageParser &ParserOf(DescLanguageId language) {
  static const LanguageParser kKebo = {&k_state, &k_in, k_parse, k_lex_destroy};
  static const LanguageParser kMube = {&m_state, &m_in, m_parse, m_lex_destroy};
  return language == DESC_LANGUAGE_KEBO ? kKebo : kMube;
}

}  // namespace

int DescParseStream(DescLanguageId language, FILE *input, const char *name, DescNode **tree) {
  const LanguageParser &parser = ParserOf(language);
  DescLanguage &state = *parser.state;
  desc_begin_file(state, name);
  *parser.input = input;
  int result = parser.parse();
  // Releasing the scanner also resets its start condition, so no comment state carries over.
  parser.release_scanner();
  DescNode *root = state.root;
  state.root = nullptr;
  state.cells.clear();
  if (result != 0) {
    state.last_failure = {state.file_name, state.error_line, state.error_message};
    // A block followed by anything but the end of input was built before the error.
    free_list(root);
    *tree = nullptr;
    return DESC_PARSE_FAILED;
  }
  *tree = root;
  return DESC_PARSE_OK;
}

const DescParseFailure &DescLastParseFailure(DescLanguageId language) {
  return ParserOf(language).state->last_failure;
}
