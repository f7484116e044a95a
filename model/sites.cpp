/*
 * Extracts the display line of a tag comment and stores a SNP site's two alleles in character
 * order.
 */
#include "model/sites.h"

namespace Varisift {

std::string CommentedSite::CommentFirstLine() const {
  if (comment.length == 0) return std::string();
  const std::string text(comment.data, static_cast<std::size_t>(comment.length));
  // Without a newline, find returns npos and substr keeps the whole text.
  return "   " + text.substr(0, text.find('\n'));
}

SnpSite::SnpSite(long column, float siteScore, char a, char b) {
  position = column;
  score = siteScore;
  allele1 = a < b ? a : b;
  allele2 = a < b ? b : a;
}

}  // namespace Varisift
