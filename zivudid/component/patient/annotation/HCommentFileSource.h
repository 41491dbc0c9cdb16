#pragma once
// What an image file keeps of the comment board and puts back into it: the
// file code lists the board's texts, arrows and lines when an image is saved
// and makes them again when it is opened, through this interface, never
// through the board's own objects.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/patient/annotation/HAnnotationFile.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"

class HCommentFileSource {
 public:
  virtual ~HCommentFileSource() = default;
  // The board's place on the screen; records are relative to it.
  virtual void GetOrigin(int16_t& x, int16_t& y) const = 0;
  // Each empties the list and appends what the board holds of the kind
  // (lines only once they hold two points).
  virtual void CollectTextCells(std::vector<HCommentTextRecord>& out) const = 0;
  virtual void CollectArrows(std::vector<HCommentArrowRecord>& out) const = 0;
  virtual void CollectTraces(std::vector<HCommentTraceRecord>& out) const = 0;
  // Each makes one comment placed and at rest; false when the board holds
  // its most or the record does not fit it.
  virtual bool AddTextCell(const HCommentTextRecord& record) = 0;
  virtual bool AddArrow(const HCommentArrowRecord& record) = 0;
  virtual bool AddTrace(const HCommentTraceRecord& record) = 0;
};

// The source over one board, made for one save or open.
class HCommentFileSourceImp : public HCommentFileSource {
 public:
  explicit HCommentFileSourceImp(HCommentBoard& board) : m_board(board) {}
  void GetOrigin(int16_t& x, int16_t& y) const override;
  void CollectTextCells(std::vector<HCommentTextRecord>& out) const override;
  void CollectArrows(std::vector<HCommentArrowRecord>& out) const override;
  void CollectTraces(std::vector<HCommentTraceRecord>& out) const override;
  bool AddTextCell(const HCommentTextRecord& record) override;
  bool AddArrow(const HCommentArrowRecord& record) override;
  bool AddTrace(const HCommentTraceRecord& record) override;

 private:
  HCommentBoard& m_board;  // not owned
};

// Everything a source lists, and every record put back in order (texts,
// arrows, lines); false at the first one refused, what came before staying.
HCommentRecords CollectComments(const HCommentFileSource& source);
bool RestoreComments(const HCommentRecords& records, HCommentFileSource& target);

// The comments a source lists, as the image file's comment group.
class HCommentFileWriter {
 public:
  explicit HCommentFileWriter(const HCommentFileSource& source) : m_source(source) {}
  // Null, with nothing left made, when an element could not be made.
  std::unique_ptr<HGroupElement> BuildGroup() const;
  // The group added to the data set; false (the set as it was) when it
  // could not be made or taken.
  bool WriteTo(HElement& dataSet) const;

 private:
  const HCommentFileSource& m_source;
};

// The image file's comment group put back through a source. A damaged
// group puts nothing back (it is read whole before anything is made); a
// board that fills keeps what it took. The opener then says the file is
// damaged.
class HCommentFileReader {
 public:
  explicit HCommentFileReader(HCommentFileSource& target) : m_target(target) {}
  // Absent: no group in the set. Bad: a damaged group, or one the board
  // cannot hold.
  HAnnotationRead Read(HElement* dataSet, HFile& file) const;
  // True only when a group was there and every comment of it came back.
  bool ReadFrom(HElement* dataSet, HFile& file) const { return Read(dataSet, file) == HAnnotationRead::kRead; }

 private:
  HCommentFileSource& m_target;
};
