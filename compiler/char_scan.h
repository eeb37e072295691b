// Whether a statement holds any of a few characters, asked of every
// statement several times before it is compiled (control characters,
// comment delimiters, quotes), and where its first character that is not
// a blank stands, which every statement handler asks. One pass compares sixteen characters at a
// time with all the characters asked for, where a search for each
// character went over the statement once per character.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kyv {

// Kept in line so that the characters asked for are constants where it is
// called: the comparisons then take no loop and no table of their own.
template <std::size_t N>
[[gnu::always_inline]] inline bool HoldsAnyOf(std::string_view text, const char (&chars)[N]) {
  // N counts the literal's closing NUL, which is not asked for unless it
  // is written out: "\t\0" asks for a tab and NUL.
  constexpr std::size_t kCount = N - 1;
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    auto any = [&chars](const char* at) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      __m128i hits = _mm_setzero_si128();
      [&]<std::size_t... K>(std::index_sequence<K...>) {
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(chars[K])))), ...);
      }(std::make_index_sequence<kCount>{});
      return _mm_movemask_epi8(hits) != 0;
    };
    for (; i + 16 <= n; i += 16)
      if (any(p + i)) return true;
    // The last sixteen characters, some of them looked at already.
    return i < n && any(p + n - 16);
  }
#endif
  for (; i < n; ++i)
    for (std::size_t k = 0; k < kCount; ++k)
      if (p[i] == chars[k]) return true;
  return false;
}

// The first place from `from` on that holds a control character (below a
// blank) or one of three others, npos when none does: three or four
// comparisons a block of sixteen, where a search for each character asked
// went over the text once per character.
[[gnu::always_inline]] inline std::size_t FirstControlOr(std::string_view text, std::size_t from,
                                                         char a, char b, char c) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i first = _mm_set1_epi8(a);
  const __m128i second = _mm_set1_epi8(b);
  const __m128i third = _mm_set1_epi8(c);
  for (; i + 16 <= n; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(block, below), block);
    const __m128i asked = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, second)),
                                       _mm_cmpeq_epi8(block, third));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, asked)));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) < 0x20 || p[i] == a || p[i] == b || p[i] == c) return i;
  return std::string_view::npos;
}

// Whether the text holds a control character or either of two others: a
// superset of a question about a few control characters and two others.
// For a caller that looks again at what it finds.
[[gnu::always_inline]] inline bool HoldsControlOr(std::string_view text, char a, char b) {
  return FirstControlOr(text, 0, a, b, b) != std::string_view::npos;
}

// The first character that is neither of two (a blank, a tab), or npos:
// in line, where the library's search is a call and a search of the set
// for each character.
[[gnu::always_inline]] inline std::size_t FirstNotOf(std::string_view text, char a, char b) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != a && text[i] != b) return i;
  return std::string_view::npos;
}

}  // namespace kyv
