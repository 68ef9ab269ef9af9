// The base of the class library: the root class, the exception family and
// the two kinds of text the library hands out.
//
// 8-bit text is std::string in the system code page, which is UTF-8 on this
// platform; wide text is std::u16string (UTF-16).
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

class QString;

// The root of every class-library object; event handlers receive their sender as one.
class TObject
{
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// The class library's exception: every failure it reports is one of these, or
// of a class derived from it. It carries a message in 8-bit text.
class Exception : public std::exception
{
public:
    explicit Exception(std::string Message) : message_(std::move(Message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Converts between 8-bit text in the system code page and wide text. Every
// character is kept, a leading U+FEFF too. An unpaired surrogate, which no
// encoding can hold, keeps its code in the three-byte form that UTF-8 would
// give it, so that a check can find and refuse it instead of its turning into
// a question mark; no valid UTF-8 text holds that form.
std::u16string ToWideString(std::string_view Text);
std::string ToSystemString(std::u16string_view Text);
// The same onto the end of Out.
void AppendSystemString(std::string& Out, std::u16string_view Text);

// A long 8-bit text handed over in pieces, for a reader that takes it in one
// pass, so that it is never held whole: ForEach hands each piece in turn to
// its argument, each ending where a character ends. Length is about the
// length of the whole, for room taken at once.
struct TTextPieces
{
    std::size_t Length;
    std::function<void(const std::function<void(std::string_view)>& Piece)> ForEach;
};

// A message of the class library in the user's language: Sentence, as the
// catalogue gives it (QCoreApplication::translate, which lupdate finds), with
// %1 to %9 standing for Args in order. Each is filled in once: a %2 in the
// first argument stays as it is. Sentences are whole, so that a translation
// can put each argument where its language wants it.
std::string Format(const QString& Sentence, std::initializer_list<std::string_view> Args = {});
