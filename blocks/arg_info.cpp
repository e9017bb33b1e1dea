// The command-line record of a batch run: option parsing, argument removal and the -BTime /
// -ETime time syntax.
#include "blocks/arg_info.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "catalogue/util/environment.h"
#include "extras/version.h"

namespace {

// atoi without its undefined overflow: out-of-range values saturate.
int ToInt(const char *text) {
  // Leading blanks and a sign are accepted, and reading stops at the first non-digit, so "12abc"
  // gives 12 and "abc" or "" gives 0. Where long is wider than int, "3000000000" is clamped here
  // to INT_MAX. Where it is not, strtol itself saturates at LONG_MAX.
  long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// A width or height option's value: not above 0 is reported and leaves the option unset.
int32_t SizeValue(const char *value, const char *what) {
  int size = ToInt(value);
  // "-W 0" prints "Width of 0 is invalid.  Width argument ignored." and answers -1, the same value
  // the field holds when the option is not given.
  if (size > 0) return size;
  std::printf("\n %s of %d is invalid.  %s argument ignored.\n", what, size, what);
  return -1;
}

// name is matched exactly against an argv word, and store writes the following word into the
// record. The lambdas in kOptions capture nothing, so they convert to this plain function pointer.
struct Option {
  const char *name;
  void (*store)(ArgInfo &info, const char *value);
};

const Option kOptions[] = {
    {"-FName", [](ArgInfo &info, const char *value) { info.fName = value; }},
    {"-G", [](ArgInfo &info, const char *value) { info.g = ToInt(value); }},
    {"-OName", [](ArgInfo &info, const char *value) { info.oName = value; }},
    {"-CTbl", [](ArgInfo &info, const char *value) { info.cTbl = value; }},
    {"-W", [](ArgInfo &info, const char *value) { info.w = SizeValue(value, "Width"); }},
    {"-H", [](ArgInfo &info, const char *value) { info.h = SizeValue(value, "Height"); }},
    {"-BTime",
     [](ArgInfo &info, const char *value) {
       // The text is kept as given before it is parsed. ParseArgTime ends the process on a
       // malformed value, so a stored text never sits beside an unparsed time.
       info.bTimeText = value;
       ParseArgTime(value, &info.bTime);
     }},
    {"-ETime",
     [](ArgInfo &info, const char *value) {
       info.eTimeText = value;
       ParseArgTime(value, &info.eTime);
     }},
};

// Linear, case-sensitive search. Answers null when no option name matches. The names are distinct,
// so the first match is the only one.
const Option *FindOption(const char *word) {
  for (const Option &option : kOptions) {
    if (std::strcmp(word, option.name) == 0) return &option;
  }
  return nullptr;
}

// -CTbl names a table under $Vexor_GHOME/ctable; unset when the variable has no value.
void MakeTablePath(ArgInfo &info) {
  if (!info.cTbl) return;
  // EnvDirPrefix's answer is released with free below. The assignment into the optional copies it
  // into a std::string first.
  char *path = EnvDirPrefix("Vexor_GHOME", ("ctable/" + *info.cTbl).c_str());
  if (path == nullptr) {
    info.cTbl.reset();
    return;
  }
  // Assigning the C string builds the std::string copy, so freeing path afterwards leaves cTbl
  // intact.
  info.cTbl = path;
  std::free(path);
}

// The whole milliseconds of a fraction of a second, from its leading digits: ".7" is 700,
// ".25" 250, ".0005" 0.
int32_t FractionMilliseconds(const char *fraction) {
  // The digits after the '.' are weighted 100, 10, 1. For "25": 2×100 + 5×10 = 250. For "1234":
  // 100 + 20 + 3 = 123, and the fourth digit is never read because scale reaches 0. A non-digit
  // ends early, so "5x" gives 500.
  int32_t milliseconds = 0;
  int32_t scale = 100;
  for (const char *digit = fraction; scale > 0 && std::isdigit(static_cast<unsigned char>(*digit));
       ++digit, scale /= 10) {
    milliseconds += (*digit - '0') * scale;
  }
  return milliseconds;
}

}  // namespace

ArgInfo *ArgInfoCreate(int *argc, char **argv) {
  // Runs before any word is examined, so "-version" is handled even among invalid words.
  CheckVersionArg(*argc, argv);
  ArgInfo *info = new ArgInfo;
  int count = *argc;
  int i = 0;
  // i does not advance after an option is consumed, because ArgInfoShift moves the next word into
  // slot i.
  while (i < count) {
    const char *word = argv[i];
    const Option *option = word != nullptr ? FindOption(word) : nullptr;
    if (option == nullptr) {
      // Word 0 is never reported, and null words are skipped silently.
      if (i > 0 && word != nullptr) {
        std::printf("\n The following command is invalid and is ignored:");
        std::printf("  %s\n", word);
      }
      ++i;
    } else if (i + 1 >= count || argv[i + 1] == nullptr) {
      std::printf("\n No value for %s.  Argument ignored.\n", word);
      ++i;
    } else {
      option->store(*info, argv[i + 1]);
      count = ArgInfoShift(argv, i, count, 2);
    }
  }
  *argc = count;
  // Runs once after the walk, so only the last -CTbl value is turned into a path.
  MakeTablePath(*info);
  return info;
}

void ArgInfoDestroy(ArgInfo *info) { delete info; }

int ArgInfoShift(char **argv, int position, int argc, int n) {
  // A bad position or a non-positive n changes nothing. When position equals argc, n is cut to 0
  // below.
  if (position < 0 || position > argc || n <= 0) return argc;
  // Example: argc 5, position 3, n 4. n becomes 2, argv[3] and argv[4] become null, and the answer
  // is 3.
  if (n > argc - position) n = argc - position;
  for (int i = position; i < argc - n; ++i) argv[i] = argv[i + n];
  for (int i = argc - n; i < argc; ++i) argv[i] = nullptr;
  return argc - n;
}

void ParseArgTime(const char *text, ArgTime *out) {
  // strtok_r writes NULs into what it splits, and text is const, so a NUL-terminated copy is split
  // instead.
  std::vector<char> copy(text, text + std::strlen(text) + 1);
  char *rest = nullptr;
  // For "2004/100:12:30:15.25" the tokens are "2004", "100", "12", "30", "15", and the fraction is
  // "25". strtok_r merges runs of delimiters, so "2004//100" splits the same way.
  const char *year = strtok_r(copy.data(), "/", &rest);
  const char *day = year != nullptr ? strtok_r(nullptr, ":", &rest) : nullptr;
  const char *hours = day != nullptr ? strtok_r(nullptr, ":", &rest) : nullptr;
  const char *minutes = hours != nullptr ? strtok_r(nullptr, ":", &rest) : nullptr;
  const char *seconds = minutes != nullptr ? strtok_r(nullptr, ".", &rest) : nullptr;
  if (seconds == nullptr) {
    std::printf("\n Invalid time: %s   Aborting...\n", text);
    std::exit(1);
  }
  // The empty delimiter set makes the token everything left. It is null when nothing follows the
  // '.' or there is no '.'.
  const char *fraction = strtok_r(nullptr, "", &rest);
  out->year = static_cast<int16_t>(ToInt(year));
  out->day = static_cast<int16_t>(ToInt(day));
  // Each part is cut to 16 bits before the arithmetic, which is done in int. Example: 12×3600 +
  // 30×60 + 15 = 45015.
  out->seconds = static_cast<int16_t>(ToInt(hours)) * 3600 +
                 static_cast<int16_t>(ToInt(minutes)) * 60 + static_cast<int16_t>(ToInt(seconds));
  // 250 ms becomes 250000000 ns. Digits past the third are lost.
  out->nanoseconds = (fraction != nullptr ? FractionMilliseconds(fraction) : 0) * 1000000;
}
