/* Grammar of the description-file language. Generated twice, once per language, with the
   symbol prefixes k_ (KEBO) and m_ (MUBE); DESC_LANG_KEBO selects the language's state.
   A file is one named block of scalar, array and struct declarations. No error recovery:
   the first syntax error abandons the file. */

%code requires {
#include "desc/desc_language.h"
}

%{
#include <cstdlib>
#include <cstring>

#if DESC_LANG_KEBO
#define DESC_LANG k_state
#else
#define DESC_LANG m_state
#endif

/* The stack starts with 200 entries, doubles when full and stops at kDescParserStackDepth. */
#define YYINITDEPTH 200
#define YYMAXDEPTH kDescParserStackDepth

/* The parser's own messages, in this system's words. */
static const char* desc_parser_text(const char* message) {
  return std::strcmp(message, "memory exhausted") == 0 ? "parser stack overflow" : message;
}
#define YY_(message) desc_parser_text(message)

int yylex();
int yyerror(const char* message);
%}

%union {
  char* text;
  int32_t integer;
  float real;
  DescScalar scalar;
  DescNode* node;
}

%token BLOCK STRUCT CHAR INT FLOAT STRING
%token BAD_CHARACTER
%token <text> NAME QUOTED
%token <integer> INTEGER
%token <real> REAL

%type <text> name
%type <node> declarations declaration type structure members
%type <scalar> value
%type <integer> array_size

%destructor { std::free($$); } <text>
%destructor { free_list(get_list_head($$)); } <node>
%destructor { desc_free_scalar(&$$); } <scalar>

%%

file
  : BLOCK name '{' declarations '}'   { desc_make_root(DESC_LANG, $2, $4); }
  ;

name
  : NAME
  ;

declarations
  : declaration
  | declarations declaration          { $$ = desc_append($1, $2); }
  ;

declaration
  : type name '[' array_size ']' '=' '{' value_list '}' ';'
                                      { $$ = desc_finish_array(DESC_LANG, $1, $2, $4); }
  | type name '=' value ';'           { $$ = desc_finish_scalar($1, $2, &$4); }
  | structure ';'
  ;

type
  : base_type                         { $$ = desc_make_leaf(DESC_LANG); }
  ;

structure
  : STRUCT name '{' members '}'       { $$ = desc_make_struct($2, $4); }
  ;

members
  : declaration
  | members declaration               { $$ = desc_append($1, $2); }
  ;

base_type
  : INT                               { desc_set_base_type(DESC_LANG, DESC_INT); }
  | CHAR                              { desc_set_base_type(DESC_LANG, DESC_CHAR); }
  | FLOAT                             { desc_set_base_type(DESC_LANG, DESC_FLOAT); }
  | STRING                            { desc_set_base_type(DESC_LANG, DESC_STRING); }
  ;

value
  : QUOTED                            { $$ = DescScalar{DescScalar::TEXT, 0, 0.0f, $1}; }
  | REAL                              { $$ = DescScalar{DescScalar::REAL, 0, $1, nullptr}; }
  | INTEGER                           { $$ = DescScalar{DescScalar::INTEGER, $1, 0.0f, nullptr}; }
  ;

array_size
  : INTEGER                           { desc_begin_array(DESC_LANG, $1); $$ = $1; }
  ;

value_list
  : value ',' value_list              { desc_store_array_value(DESC_LANG, &$1); }
  | value                             { desc_store_array_value(DESC_LANG, &$1); }
  ;
