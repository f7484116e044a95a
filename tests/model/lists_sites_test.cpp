// Read lists, site records and maps, the read-name table, the per-contig tag
// record and the contig's own operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/str.h"
#include "model/consensus_tags.h"
#include "model/contig.h"
#include "model/read_lists.h"
#include "model/sites.h"
#include "model/string_vec.h"

namespace {

using namespace Varisift;

// An element that records the order of its destruction.
struct Tracked {
  // The log is only borrowed and the destructor writes to it, so each test declares it before the
  // elements and lists, which makes it the last of them to be destroyed.
  Tracked(int id, std::vector<int>* log) : id(id), log(log) {}
  ~Tracked() { log->push_back(id); }
  int id;
  std::vector<int>* log;
};

TEST(ReadLists, AutoPtrList) {
  std::vector<int> log;
  AutoPtrList<Tracked> list;
  list.DeleteAll();
  list.Clear();
  EXPECT_TRUE(list.empty());
  // PushBack takes the pointer out of the holder and leaves it null, so the raw pointer has to be
  // saved first. The new element also becomes the cursor's.
  for (int id = 1; id <= 3; ++id) {
    std::unique_ptr<Tracked> holder(new Tracked(id, &log));
    Tracked* raw = holder.get();
    AutoPtrList<Tracked>::iterator at = list.PushBack(holder);
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_EQ(*at, raw);
    EXPECT_EQ(*list.cursor, raw);
  }
  // Insert places the element before the cursor and leaves the cursor where it was: with 1, 2, 3
  // and the cursor on 1, adding 0 gives 0, 1, 2, 3 and the cursor still reads 1.
  list.cursor = list.begin();
  std::unique_ptr<Tracked> first(new Tracked(0, &log));
  list.Insert(first);
  EXPECT_EQ(list.front()->id, 0);
  EXPECT_EQ((*list.cursor)->id, 1);
  list.DeleteAll();
  // Deletion runs from the back of the list to its front.
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_TRUE(list.empty());
  std::unique_ptr<Tracked> again(new Tracked(9, &log));
  list.PushBack(again);
  EXPECT_EQ((*list.cursor)->id, 9);
  list.Clear();
}

TEST(ReadLists, SList) {
  std::vector<int> log;
  // These live on the stack, so a list that deleted them would destroy them twice. The inner scope
  // ends the lists before the log is checked, while the three elements are still alive.
  Tracked a(1, &log), b(2, &log), c(3, &log);
  {
    SList<Tracked> refs;
    refs.PushBack(&a);
    refs.PushBack(&c);
    refs.cursor = std::next(refs.begin());
    refs.Insert(&b);
    EXPECT_EQ((*refs.cursor)->id, 3);
    SList<Tracked> copy;
    // Assign carries the cursor over to the matching element of the copy; from a list whose cursor
    // was never set, the copy's cursor becomes its own end.
    copy.Assign(refs);
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ((*copy.cursor)->id, 3);
    SList<Tracked> unset;
    copy.Assign(unset);
    EXPECT_TRUE(copy.cursor == copy.end());
  }
  EXPECT_TRUE(log.empty());  // nothing deleted by a referring list
}

TEST(Sites, SnpSiteAndComments) {
  // The alleles are given as T, A and stored in alphabetical order.
  SnpSite s(12, 0.5f, 'T', 'A');
  EXPECT_EQ(s.allele1, 'A');
  EXPECT_EQ(s.allele2, 'T');
  EXPECT_TRUE(s.genotypeListed);
  EXPECT_FALSE(s.columnListed);
  EXPECT_EQ(s.manualIndelTag, nullptr);
  SnpSite g(1, 0, 'G', 'G');
  EXPECT_EQ(g.allele1, 'G');
  EXPECT_EQ(g.allele2, 'G');

  ManualSite m;
  // The first line gets a three-space prefix even if it is empty, but an empty comment gives no
  // prefix at all.
  m.comment = "first\nsecond\n";
  EXPECT_EQ(m.CommentFirstLine(), "   first");
  m.comment = "";
  EXPECT_EQ(m.CommentFirstLine(), "");
  m.comment = "\nsecond";
  EXPECT_EQ(m.CommentFirstLine(), "   ");

  m.position = 7;
  RepeatSite r;
  r.position = 3;
  const MarkedSite& asBase = m;
  EXPECT_EQ(asBase.Position(), 7);
  // The object is destroyed through its base type, which is defined only with a virtual base
  // destructor.
  std::unique_ptr<MarkedSite> owned(new ManualGenotype);
  owned->position = 4;
  EXPECT_EQ(owned->Position(), 4);
}

// Both entries at position 5 must survive and keep the order they were added in, while the later
// insert at position 1 still comes first. A copy's cursor must be the end of its own container,
// not an iterator into the source's.
TEST(Sites, MarkedSitesKeepInsertionOrder) {
  MarkedSites<ManualSite> sites;
  for (const char* type : {"one", "two"}) {
    ManualSite m;
    m.position = 5;
    m.tagType = type;
    sites.Insert(m);
  }
  ManualSite early;
  early.position = 1;
  sites.Insert(early);
  std::vector<std::string> order;
  for (auto& entry : sites.sites) order.push_back(std::to_string(entry.first) + entry.second.tagType.data);
  EXPECT_EQ(order, (std::vector<std::string>{"1", "5one", "5two"}));
  MarkedSites<ManualSite> copy(sites);
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_TRUE(copy.cursor == copy.sites.end());
}

TEST(StringVec, LongestAndIndices) {
  StringVec names;
  EXPECT_EQ(names.longest, 0);
  EXPECT_EQ(names.Append("ab"), 0);
  EXPECT_EQ(names.Append("abcdefghi"), 1);
  EXPECT_EQ(names.Append("a"), 2);
  EXPECT_EQ(names.longest, 9);
}

TEST(Contig, ConstructionConsensusLookupSort) {
  Contig contig(nullptr);
  EXPECT_EQ(contig.compareSequence, &contig.consensus);
  EXPECT_FLOAT_EQ(contig.indelScoreLimit, 80.0f);
  contig.consensus.SetName("c1", 0, false);
  // The pad is dropped from the bases, giving four letters, but still counts in paddedLength and
  // has its own entry in sourceCounts.
  contig.SetConsensus("ac*gt");
  EXPECT_STREQ(contig.consensus.GetBases(), "ACGT");
  EXPECT_EQ(contig.paddedLength, 5);
  EXPECT_EQ(contig.sourceCounts.size(), 5u);

  // The name r9 comes twice, so lookup has to settle on the first read added, index 0. The name
  // map is filled while the unique_ptr still holds the read, before PushBack is given it.
  for (const char* name : {"r9", "r10", "r9"}) {
    std::unique_ptr<Sequence> read(new Sequence(nullptr));
    read->SetName(Str(name), 0, false, nullptr);
    read->readIndex = contig.readNames.Append(name);
    contig.readsByName.insert(std::make_pair(std::string(name), read.get()));
    contig.PushBack(read);
  }
  EXPECT_EQ(contig.GetSequence("r9")->readIndex, 0);
  EXPECT_EQ(contig.GetSequence("R9"), nullptr);
  // Names compare by character, so r10 precedes r9, and the two r9 reads keep their order of
  // addition: indices 1, 0, 2.
  contig.SortSequencesByName();
  std::vector<long> order;
  for (Sequence* s : contig) order.push_back(s->readIndex);
  EXPECT_EQ(order, (std::vector<long>{1, 0, 2}));

  // The PHD rewrite of a contig without reads says nothing.
  testing::internal::CaptureStderr();
  Contig empty(nullptr);
  empty.UpdateSequenceFiles(true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  ContigConsensusTags tags(contig);
  EXPECT_EQ(tags.contigName, "c1");
  EXPECT_TRUE(tags.snpSites.empty());
}

}  // namespace
