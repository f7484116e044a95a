// The fixture description several black-box tests build their projects on:
// contig ctg1 of 118 bases, individual a homozygous G at 60 (consensus A)
// and individual b heterozygous G at 80 (consensus T).  A test adds its own
// tags, individuals and contigs.
#pragma once

#include <string>

namespace democontig {

// The project and the contig with its consensus; tags of the contig follow.
inline const std::string kHead =
    "seed 5\n"
    "project demo\n"
    "contig ctg1\n"
    "consensus ACGTTGCAGGCTAGCTAGGATCCGATCGATCGGCTAAGCTTAGCCGATCGATGCATGCAAGCTTGACCTAGGCATGCAATCGGATCC"
    "TAGCTAGCTACGATCGTAGCTAGGCTAAGCT\n";

// The two individuals that carry the variants.
inline const std::string kVariants =
    "individual a\n hom 60 G\n"
    "individual b\n het 80 G\n";

}  // namespace democontig
