#pragma once

namespace habitaro {

// What the home buttons ask of the two home pages; the page components implement these, so the
// shell knows them without knowing the pages.
class StoresHomePage {
 public:
  virtual bool storesLoaded() const = 0;  // the directory's AlreadyGotStores
  virtual void getStores() = 0;

 protected:
  ~StoresHomePage() = default;
};

class FeedHomePage {
 public:
  virtual void getMainArticles() = 0;

 protected:
  ~FeedHomePage() = default;
};

}  // namespace habitaro
