#pragma once
// The one object through which changes reach the imaging system and through
// which the rest of the program learns of them. Commands sent to it are
// routed to the object that owns the value, inside a change batch. Batches
// nest: only the outermost close delivers what changed, to the observers and
// as one notification mail per routed change. Published mails that objects
// want handled inside a batch are relayed to them. Reached through the
// process-wide instance, which is none until the imaging object tree builds
// the controller. Application thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HChangeBatch.h"

// One routing row: a command, the mail published when its value changes, and
// where the command goes.
struct ChiefRouteRow {
  int32_t command;
  int32_t notification;
  int32_t target;  // CHIEF_TO_LISTENERS: re-dispatched to the target mail's listeners
  int32_t query;   // answers value queries; also the object of the source change; 0 = none
  int32_t targetMail;
  int32_t sourceMessage;
};

constexpr int32_t CHIEF_TO_LISTENERS = -10;

// The shipped rows (UltraImgSysChiefRoutes.cpp).
extern const ChiefRouteRow kChiefRouteRows[];
extern const int32_t kChiefRouteRowCount;

class UltraImgSysChiefCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = CHIEF_CTRL_ID;
  // Operation code of a value query in the low byte of a command's parameter.
  static constexpr uint8_t kQueryOperation = 9;

  struct IdPair {
    int32_t targetMail;
    int32_t target;
    int32_t query;
  };
  struct MSG {
    int32_t receiver;
    int32_t mailId;
    uint16_t param;
    intptr_t data;
  };

  explicit UltraImgSysChiefCtrl(HObject* parent, int32_t id = kObjectId, const ChiefRouteRow* rows = kChiefRouteRows,
                                int32_t rowCount = kChiefRouteRowCount);
  ~UltraImgSysChiefCtrl() override;
  const char* GetClassName() const override { return "UltraImgSysChiefCtrl"; }

  static UltraImgSysChiefCtrl* GetInstance();

  void OnMail(HMessage& record) override;
  // A published mail the controller subscribed to for its listeners.
  void ProcessMail(HMessage& record) override;

  void BeginChange();
  // An unpaired close is ignored: it must not end a batch someone else opened.
  void EndChange();
  bool IsChanging() const { return m_depth > 0; }
  int32_t GetDepth() const { return m_depth; }

  // Sent, in order, at the next close of any batch level.
  void QueueMail(int32_t receiver, int32_t mailId, uint16_t param, intptr_t data);
  void AddObserver(HChangeObserver* observer);
  // An observer removed while a delivery runs is not called by it.
  void RemoveObserver(HChangeObserver* observer);
  void AddListener(int32_t listener, int32_t mailId);
  void RemoveListener(int32_t listener, int32_t mailId);

  const std::map<int32_t, IdPair>& GetRoutes() const { return m_routes; }
  const std::map<uint64_t, int32_t>& GetNotifications() const { return m_notifications; }

 private:
  void LoadRoutingTable(const ChiefRouteRow* rows, int32_t rowCount);
  void FlushQueuedMails();
  void DeliverChanges();
  void PublishChangeNotifications(const HChangeSet& changes);
  void DispatchToListeners(HMessage& record);
  bool IsListening(int32_t listener, int32_t mailId) const;

  std::map<int32_t, IdPair> m_routes;
  std::map<uint64_t, int32_t> m_notifications;
  std::map<int32_t, std::vector<int32_t>> m_listeners;
  std::deque<MSG> m_queue;
  int32_t m_depth = 0;
  std::vector<HChangeObserver*> m_observers;
};

// Opens a batch on the controller, when there is one, for the scope: the
// batch of the UI architecture, whose steps the controller installs.
using HChiefChangeScope = HChangeBatchScope;

