/*
 * Prints the header and the data rows as aligned text columns. Both take their widths from the
 * same constants, and the row operator puts the stream's number format back after borrowing it.
 */
#include "detect/het_indel_results.h"

#include <iomanip>
#include <ostream>

namespace Varisift {

namespace {

const int kNameWidth = 30;
const int kFieldWidth = 15;

// The order must match the sequence of Field calls in the row operator, as nothing else ties a
// name to its value.
const char* const kColumnNames[] = {
    "start",     "end",          "msatPosn",  "dbmsatPosn", "llr",     "pIndel",     "pNonIndel",
    "pIndelIR",  "indelPosn",    "indelLen",  "downstreamLen", "nSites", "htRatio",  "htDrop",
    "nAlnReads", "upstreamQ",    "complement", "upHtRatio", "nsallr",  "msDist"};

// One field of a row: the width applies to the value alone, in the stream's
// adjustment; the separating blank carries no fill.
template <class T>
void Field(std::ostream& out, const T& value, bool first) {
  if (!first) out << ' ';
  // setw lasts for one insertion, so it is set again per field. It pads but does not cut: a longer
  // value pushes the rest of the row right.
  out << std::setw(kFieldWidth) << value;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const HetIndelResults& r) {
  // Six significant digits in the default notation, whatever the stream had.
  const std::streamsize oldPrecision = out.precision(6);
  const std::ios_base::fmtflags oldFloat = out.flags() & std::ios_base::floatfield;
  // With no float flag set, -1e20 prints as -1e+20 and fits the column; fixed notation would
  // overrun it.
  out.unsetf(std::ios_base::floatfield);
  Field(out, r.start, true);
  Field(out, r.end, false);
  Field(out, r.msatPosn, false);
  Field(out, r.dbmsatPosn, false);
  Field(out, r.llr, false);
  Field(out, r.pIndel, false);
  Field(out, r.pNonIndel, false);
  Field(out, r.pIndelIR, false);
  Field(out, r.indelPosn, false);
  Field(out, r.indelLen, false);
  Field(out, r.downstreamLen, false);
  Field(out, r.nSites, false);
  Field(out, r.htRatio, false);
  Field(out, r.htDrop, false);
  Field(out, r.nAlnReads, false);
  Field(out, r.upstreamQ, false);
  // Written as a number so that boolalpha on the stream cannot change it.
  Field(out, r.complement ? 1 : 0, false);
  Field(out, r.upHtRatio, false);
  Field(out, r.nsallr, false);
  Field(out, r.msDist, false);
  out << std::endl;
  out.precision(oldPrecision);
  // The mask limits the restore to the notation bits.
  out.setf(oldFloat, std::ios_base::floatfield);
  return out;
}

std::ostream& operator<<(std::ostream& out, const IDatHeader&) {
  out << std::setw(kNameWidth) << "seqName";
  for (const char* name : kColumnNames) out << ' ' << std::setw(kFieldWidth) << name;
  out << std::endl;
  return out;
}

}  // namespace Varisift
