#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

// The values of the tools' command-line flags. Each reads the whole of a
// flag's text: an empty text, a number followed by anything ("12x", "1.5"
// for a whole number), or one outside the range is no value, and the tool
// says what the flag wants.
namespace flags {

// A whole number in [low, high].
inline std::optional<long long> whole(std::string_view text, long long low, long long high) {
  long long v = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || error != std::errc() || stop != text.data() + text.size() || v < low || v > high)
    return std::nullopt;
  return v;
}

// A decimal number in [low, high] (never NaN).
inline std::optional<double> real(std::string_view text, double low, double high) {
  double v = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || error != std::errc() || stop != text.data() + text.size() || !(v >= low && v <= high))
    return std::nullopt;
  return v;
}

// Two whole numbers in [low, high] joined by separator ("2-8", "0/4").
inline std::optional<std::pair<long long, long long>> wholePair(std::string_view text, char separator, long long low,
                                                               long long high) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const std::optional<long long> first = whole(text.substr(0, at), low, high);
  const std::optional<long long> second = whole(text.substr(at + 1), low, high);
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

}  // namespace flags
