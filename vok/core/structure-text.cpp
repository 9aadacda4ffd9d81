/*
 * Checks text by recursive descent without building anything: run reads structures, structure
 * reads fields, and field reads a key, a type and a value before handing the last two to the
 * caller's check. A returned string is a refusal and stops the scan; nullopt means go on. The
 * methods share one position, which stands just past what was accepted. check_structure_run must
 * reject NUL bytes first, since the scanner uses that character to mean the end.
 */
#include "structure-text.h"

namespace vok::core {

namespace {

// Spelled out rather than taken from the C library, so the locale has no say.
bool
is_space (char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool
is_alnum (char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A cursor over the text; every step moves forward, so the scan is linear.
class Scanner {
 public:
  Scanner (std::string_view text, const FieldValueCheck &check) : text_ (text), check_ (check) {}

  std::optional<std::string> run ()
  {
    skip_spaces ();
    // The body runs at least once, so an empty or blank text is refused for want of a name.
    do {
      if (auto refused = structure ())
        return refused;
      skip_spaces ();
    } while (!at_end ());
    return std::nullopt;
  }

 private:
  bool at_end () const { return pos_ >= text_.size (); }
  char peek () const { return at_end () ? '\0' : text_[pos_]; }

  void skip_spaces ()
  {
    while (!at_end () && is_space (text_[pos_]))
      pos_++;
  }

  // Describes the current position, so it has to be called before pos_ moves past the problem.
  std::string where () const
  {
    constexpr std::size_t kQuoted = 40;
    return " at offset " + std::to_string (pos_) + " (\"" + std::string (text_.substr (pos_, kQuoted)) + "\")";
  }

  // May return an empty run without moving; callers that need a character test for that.
  std::string_view simple_run ()
  {
    std::size_t start = pos_;
    while (!at_end () && is_simple_char (text_[pos_]))
      pos_++;
    return text_.substr (start, pos_ - start);
  }

  std::optional<std::string> structure ()
  {
    if (!is_alnum (peek ()) || (peek () >= '0' && peek () <= '9'))
      return "expected a structure name starting with a letter" + where ();
    simple_run ();
    skip_spaces ();
    // A comma commits to a field, so "a," is refused.
    while (peek () == ',') {
      pos_++;
      skip_spaces ();
      if (auto refused = field ())
        return refused;
      skip_spaces ();
    }
    if (peek () == ';') {
      // The semicolon may end the text: "a;" passes, while "a;;" fails when the next structure
      // finds no letter.
      pos_++;
      return std::nullopt;
    }
    if (!at_end ())
      return std::string ("expected ',', ';' or the end") + where ();
    return std::nullopt;
  }

  std::optional<std::string> expect (char c)
  {
    if (peek () != c)
      return std::string ("expected '") + c + "'" + where ();
    pos_++;
    skip_spaces ();
    return std::nullopt;
  }

  std::optional<std::string> field ()
  {
    if (simple_run ().empty ())
      return "expected a field name" + where ();
    skip_spaces ();
    if (auto refused = expect ('='))
      return refused;
    if (auto refused = expect ('('))
      return refused;
    std::string_view type = simple_run ();
    if (type.empty ())
      return "expected a type name" + where ();
    skip_spaces ();
    if (auto refused = expect (')'))
      return refused;

    std::size_t start = pos_;
    if (auto refused = value ())
      return refused;
    std::string_view value_text = text_.substr (start, pos_ - start);
    // By now pos_ is past the value, so the saved start is what locates the error.
    if (auto refused = check_ (type, value_text))
      return *refused + " at offset " + std::to_string (start);
    return std::nullopt;
  }

  std::optional<std::string> value ()
  {
    if (peek () == '"')
      return quoted ();
    if (simple_run ().empty ())
      return "expected a value" + where ();
    return std::nullopt;
  }

  std::optional<std::string> quoted ()
  {
    std::size_t start = pos_++;
    while (!at_end ()) {
      char c = text_[pos_++];
      if (c == '"')
        return std::nullopt;
      // A backslash takes the following byte with it, so an escaped quote does not close the
      // value. If nothing follows, the value is unterminated.
      if (c == '\\' && pos_++ >= text_.size ())
        break;
    }
    // Goes back to the opening quote, so that the message shows where the value began.
    pos_ = start;
    return "unterminated quoted value" + where ();
  }

  std::string_view text_;
  // Held by reference, so the check must outlive the scanner.
  const FieldValueCheck &check_;
  std::size_t pos_ = 0;
};

} // namespace

// The characters of GStreamer's unquoted strings.
bool
is_simple_char (char c)
{
  return is_alnum (c) || c == '_' || c == '-' || c == '+' || c == '/' || c == ':' || c == '.';
}

// The byte after the name must not continue it: "title, a" starts with "title", but "titles, a"
// does not. A text shorter than the name compares unequal.
bool
starts_with_structure_name (std::string_view text, std::string_view name)
{
  return text.substr (0, name.size ()) == name &&
      (text.size () == name.size () || !is_simple_char (text[name.size ()]));
}

std::optional<std::string>
check_structure_run (std::string_view text, const FieldValueCheck &check)
{
  if (text.size () > kMaxStructureTextLength)
    return "text of " + std::to_string (text.size ()) + " bytes is longer than the " +
        std::to_string (kMaxStructureTextLength) + " allowed";
  if (text.find ('\0') != std::string_view::npos)
    return std::string ("text holds a NUL byte");
  return Scanner (text, check).run ();
}

} // namespace vok::core
