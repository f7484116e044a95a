// Varisift::Directory: the access test of a directory and its sorted listing.
//
// Check returns quietly for a usable directory and otherwise throws one of the
// six subclasses of Directory::Exception, each with a fixed message and the
// path; callers print "ERROR: ", the message, one blank and the path.  Only the
// owner's permission bits of the directory's mode are tested, whoever runs the
// program.
#pragma once

#include <string>
#include <vector>

namespace Varisift {

class Directory {
 public:
  std::vector<std::string> subdirs;  // entries that are directories (links followed), sorted
  std::vector<std::string> files;    // every other entry, sorted

  // Lists path with hidden entries skipped; a directory that cannot be opened
  // leaves both lists empty.  Raises nothing.
  explicit Directory(const char* path);
  ~Directory();

  // Lists path again into this object.  Names beginning with '.' are skipped
  // unless showHidden.  False, lists unchanged, when the directory cannot be
  // opened; an entry that can be opened neither as a directory nor found to be
  // no directory (an unreadable sub-directory, a dangling link) is left out.
  bool Read(const char* path, bool showHidden);

  class Exception {
   public:
    explicit Exception(const char* path);
    virtual ~Exception();
    virtual const char* Message() const = 0;
    virtual const char* Path() const;

   private:
    std::string path;
  };

  class NotFound : public Exception {
   public:
    using Exception::Exception;
    const char* Message() const override;
  };
  class PermissionDenied : public Exception {
   public:
    using Exception::Exception;
    const char* Message() const override;
  };
  class AccessError : public Exception {
   public:
    using Exception::Exception;
    const char* Message() const override;
  };
  class NotADirectory : public Exception {
   public:
    using Exception::Exception;
    const char* Message() const override;
  };
  class NotReadable : public Exception {
   public:
    using Exception::Exception;
    const char* Message() const override;
  };
  class NotWriteable : public Exception {
   public:
    using Exception::Exception;
    const char* Message() const override;
  };

  // Returns when path names a directory whose owner-read bit (if mustRead) and
  // owner-write bit (if mustWrite) are set; throws otherwise: NotFound (no
  // such entry, or a component is no directory), PermissionDenied, AccessError
  // (any other status failure), NotADirectory, NotReadable, NotWriteable (the
  // read test first).
  static void Check(const char* path, bool mustRead, bool mustWrite);
};

}  // namespace Varisift
