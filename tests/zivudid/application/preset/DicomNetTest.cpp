// The DICOM stores and their cache, and the network adapter store and settings.
#include <ifaddrs.h>
#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "PresetFixture.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"

namespace {

// The settings cache lives as long as the process: a later case of it, a
// whole program's among them, starts without the services, devices, TLS
// and local node these cases made.
class DicomStores : public PresetFixture {
 protected:
  void TearDown() override {
    HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
    // Services and default names are cleared in one call, so no default name stays behind without
    // its service.
    cache.SetServiceSettings({}, {});
    cache.ChangeDevices({});
    cache.SetDeviceTls({});
    cache.SetLocalConfig({});
  }
};

// Only the name and the type are filled in. strcpy checks no length, so the name must fit
// serviceName with its terminating zero.
AppDcmRemoteConfig Service(const char* name, int32_t type) {
  AppDcmRemoteConfig s;
  std::strcpy(s.service.serviceName, name);
  s.service.serviceType = type;
  return s;
}

// The values are checked twice: in the file through a reader, then in the cache after it was
// emptied and the stores restarted.
TEST_F(DicomStores, ServicesDevicesAndPrintTextsReadBackAsWritten) {
  Start();
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  AppDcmRemoteConfig print = Service("Printer A", 11);
  print.service.print.m_printPriority = "LOW";
  print.service.print.m_filmOrientation = "LANDSCAPE";
  print.service.print.m_trim = "MAYBE";  // no such value: written as none
  std::strcpy(print.associate.aeTitle, "PRINTSCP");
  print.associate.port = 4100;
  // The list is flat, a name followed by its address. Five texts make two pairs, and "lonely" is
  // left without an address.
  cache.ChangeDevices({"pacs", "10.0.0.5", "printer", "10.0.0.9", "lonely"});
  // The default names are given against the order of the services, so the read-back below can tell
  // sorting from plain copying.
  cache.SetServiceSettings({Service("Store A", 3), print, Service("Store B", 3)}, {"Store B", "Printer A"});
  ProgramResult r = ReadPsd(root.Host(DataPath(presets->GetPeriAndNetStore()->GetDicomStore())));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("00804027 = 00000002"), std::string::npos);  // print priority "LOW"
  EXPECT_NE(r.out.find("0080402B = 00000003"), std::string::npos);  // magnification "NONE"
  // This case sets neither magnification nor photometric: the first is stored as code 3, the
  // second as ffffffff, which is -1 as a signed 32-bit number.
  EXPECT_NE(r.out.find("0080401F = ffffffff"), std::string::npos);  // photometric: none

  // Emptying the cache first means that whatever is found after the restart came from the file.
  // These two setters must leave the file alone for that to work.
  cache.SetServerList({});
  cache.SetDefaultServiceNames({});
  Restart();
  const auto services = cache.GetServerList();
  ASSERT_EQ(services.size(), 3u);
  EXPECT_EQ(services[1].service.print.m_printPriority, "LOW");
  EXPECT_EQ(services[1].service.print.m_filmOrientation, "LANDSCAPE");
  EXPECT_EQ(services[1].service.print.m_trim, "");
  EXPECT_STREQ(services[1].associate.aeTitle, "PRINTSCP");
  EXPECT_EQ(services[1].associate.port, 4100);
  // Default names follow the service list's order; the odd device text is dropped.
  EXPECT_EQ(cache.GetDefaultServiceNames(), (HDicomTextList{"Printer A", "Store B"}));
  EXPECT_EQ(cache.GetDevices(), (HDicomTextList{"pacs", "10.0.0.5", "printer", "10.0.0.9"}));
  // The defaults are "Printer A" of type 11 and "Store B" of type 3, so the filter by type leaves
  // one.
  EXPECT_EQ(cache.GetDefaultServices(11).size(), 1u);
  // A name asked for twice gives two entries; duplicates are not merged.
  EXPECT_EQ(cache.GetServicesByName({"Store A", "Store A"}, 3).size(), 2u);
  // Dropping a default service drops its name too, and the file follows.
  cache.ChangeServerList({Service("Store A", 3), print});
  EXPECT_EQ(cache.GetDefaultServiceNames(), (HDicomTextList{"Printer A"}));
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetDicomStore()->Services().size(), 2u);
}

TEST_F(DicomStores, TheLocalNodeKeepsItsFactoryStateAndAPlainLogFileName) {
  Start();
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetDicomLocalStore()->IsFactoryState(), 1);
  // An unchanged configuration writes nothing through.
  const std::string path = DataPath(presets->GetPeriAndNetStore()->GetDicomLocalStore());
  const std::string before = root.ReadFile(path);
  // The factory state serves as the witness here: it would fall to 0 if handing back the same
  // configuration counted as a change.
  cache.ChangeLocalConfig(cache.GetLocalConfig());
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetDicomLocalStore()->IsFactoryState(), 1);
  DcmFrmDataStruct::DcmLocalConfig config = cache.GetLocalConfig();
  std::strcpy(config.associate.aeTitle, "ULTRA");
  // The name is refused whole and becomes empty; it is not cut down to its last part,
  // "system.ini".
  config.service.logFileName = "..\\..\\Windows\\system.ini";
  cache.ChangeLocalConfig(config);
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetDicomLocalStore()->Config().service.logFileName, "");
  config.service.logFileName = "dicom.log";
  cache.ChangeLocalConfig(config);
  Restart();
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetDicomLocalStore()->IsFactoryState(), 0);
  EXPECT_EQ(cache.GetLocalConfig().service.logFileName, "dicom.log");
  EXPECT_STREQ(cache.GetLocalConfig().associate.aeTitle, "ULTRA");
  // There is no slash in this one: the drive colon alone is enough to refuse it.
  EXPECT_FALSE(IsPlainLogFileName("C:log"));
  EXPECT_FALSE(IsPlainLogFileName("a/b"));
  EXPECT_TRUE(IsPlainLogFileName("scp.log"));
}

// A device's TLS and the listener's are kept across a restart; a service
// of the device gets it with host paths, one of another device none, and
// a file path that climbs out of its drive no usable path.
TEST_F(DicomStores, DeviceAndListenerTlsReadBackAndReachTheDevicesServicesAsHostPaths) {
  Start();
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  // The cache outlives the case: the next one starts without this TLS.
  struct PutBack {
    // The node is copied when putBack is constructed, before the case changes it. The destructor
    // also runs when an ASSERT leaves the test early.
    DcmFrmDataStruct::DcmLocalConfig node = HDicomPresetCache::GetInstance().GetLocalConfig();
    ~PutBack() {
      HDicomPresetCache::GetInstance().SetDeviceTls({});
      HDicomPresetCache::GetInstance().SetLocalConfig(node);
    }
  } putBack;
  const DcmTlsSettings pacsTls{true, "D:\\tls\\ca.pem", "D:\\tls\\client.pem", "D:\\tls\\client.key"};
  // SetDeviceTls only fills the cache: the empty map set before the restart does not wipe what was
  // stored. The TLS must therefore be in place before the calls below that write to the stores.
  cache.SetDeviceTls({{"pacs", pacsTls}, {"printer", {true, "D:\\..\\..\\etc\\ssl\\ca.pem", "", ""}}});
  cache.ChangeDevices({"pacs", "10.0.0.5", "printer", "10.0.0.9", "plain", "10.0.0.7"});
  AppDcmRemoteConfig pacs = Service("Store A", 3), printer = Service("Store P", 3), plain = Service("Store C", 3);
  // The device name is what ties a service to its device's TLS; the service itself carries no TLS
  // settings here.
  std::strcpy(pacs.associate.deviceName, "pacs");
  std::strcpy(printer.associate.deviceName, "printer");
  std::strcpy(plain.associate.deviceName, "plain");
  cache.SetServiceSettings({pacs, printer, plain}, {});
  DcmFrmDataStruct::DcmLocalConfig local = cache.GetLocalConfig();
  local.service.tlsPort = 2762;
  local.associate.tls = {true, "", "D:\\tls\\node.pem", "D:\\tls\\node.key"};
  cache.ChangeLocalConfig(local);

  cache.SetDeviceTls({});
  cache.SetLocalConfig({});
  Restart();
  const HDicomDeviceTls tls = cache.GetDeviceTls();
  ASSERT_EQ(tls.size(), 2u);
  // The settings come back with their drive paths unchanged. Host paths appear only in the
  // services handed out, so the stored form does not depend on where the root lies.
  EXPECT_TRUE(tls.at("pacs") == pacsTls);
  EXPECT_EQ(cache.GetDevices(), (HDicomTextList{"pacs", "10.0.0.5", "printer", "10.0.0.9", "plain", "10.0.0.7"}));
  EXPECT_EQ(cache.GetLocalConfig().service.tlsPort, 2762);
  EXPECT_TRUE(cache.GetLocalConfig().associate.tls == local.associate.tls);
  const auto services = cache.GetServicesOfType(3);
  ASSERT_EQ(services.size(), 3u);
  EXPECT_TRUE(services[0].associate.tls.enabled);
  EXPECT_EQ(services[0].associate.tls.caFile, root.Host("D:\\tls\\ca.pem"));
  EXPECT_EQ(services[0].associate.tls.keyFile, root.Host("D:\\tls\\client.key"));
  EXPECT_TRUE(services[1].associate.tls.enabled) << "a refused path still asks TLS, which then fails";
  EXPECT_EQ(services[1].associate.tls.caFile.find("/etc/ssl"), std::string::npos);
  // "plain" is a known device without an entry in the TLS map, and that leaves TLS off.
  EXPECT_FALSE(services[2].associate.tls.enabled);
}

// ------------------------------------------------------------------ network

NetAdapterInfo Adapter(const char* name, const char* ip, bool dhcp = false) {
  NetAdapterInfo a;
  a.adapterName = name;
  a.ipAddress = ip;
  a.subnetMask = "255.255.255.0";
  a.dhcp = dhcp;
  return a;
}

class NetworkSettings : public PresetFixture {
 protected:
  // The adapters are set in the constructor so that they are there before Start() runs. eth0 gets
  // no connection name, which lets the test see the substitute text.
  NetworkSettings() {
    dryRun->adapters = {Adapter("eth0", "192.168.7.2", true), Adapter("eth1", "10.1.1.1")};
    dryRun->adapters[1].connectionName = "Lab";
  }
  HNetAdapterMng& Manager() { return HNetAdapterMng::GetInstance(); }
};

TEST_F(NetworkSettings, AFixedAddressIsAppliedWithIpAndKeptByTheStore) {
  Start();
  ASSERT_EQ(Manager().GetAdapters().size(), 2u);
  EXPECT_EQ(Manager().GetAdapters()[0].connectionName, kNoConnectionName);
  NetAdapterInfo request = Adapter("eth0", "192.168.7.20");
  EXPECT_EQ(Manager().ApplyNetworkSettings(request), 1);
  ASSERT_EQ(dryRun->commands.size(), 1u);
  EXPECT_EQ(dryRun->commands[0], (std::vector<std::string>{"addr flush dev eth0", "addr add 192.168.7.20/24 dev eth0",
                                                             "link set dev eth0 up"}));
  // While that runs, another request is refused and the settings stay.
  dryRun->processEnded = false;
  request.gateway = "192.168.7.1";
  // The result is 1 although nothing was started, so only the command count shows the refusal.
  EXPECT_EQ(Manager().ApplyNetworkSettings(request), 1);
  EXPECT_EQ(dryRun->commands.size(), 1u);
  // Starting from true makes the later check meaningful: the false must have been written by the
  // poll.
  bool failed = true;
  EXPECT_FALSE(Manager().PollRunningProcess(false, failed));
  dryRun->processEnded = true;
  EXPECT_TRUE(Manager().PollRunningProcess(false, failed));
  EXPECT_FALSE(failed);
  EXPECT_EQ(Manager().ApplyNetworkSettings(request), 1);
  ASSERT_EQ(dryRun->commands.size(), 2u);
  EXPECT_EQ(dryRun->commands[1].back(), "route replace default via 192.168.7.1 dev eth0");
  // The second run has to be polled to its end; otherwise the next request would be turned away as
  // busy, and the check for unchanged settings would prove nothing.
  Manager().PollRunningProcess(false, failed);
  // The same fixed settings again start nothing.
  EXPECT_EQ(Manager().ApplyNetworkSettings(request), 1);
  EXPECT_EQ(dryRun->commands.size(), 2u);
  Manager().SetStationLocation("Ward 3");
  EXPECT_EQ(Manager().ApplyNetworkSettings(request), 1);
  Restart();
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetNetAdapterStore()->Stored().adapterName, "eth0");
  EXPECT_EQ(Manager().StationLocation(), "Ward 3");
}

TEST_F(NetworkSettings, RequestsForUnlistedAdaptersTakenAddressesOrBadTextsAreRefused) {
  Start();
  const std::string store = DataPath(presets->GetPeriAndNetStore()->GetNetAdapterStore());
  const std::string before = root.ReadFile(store);
  // The name is matched as a whole against the listed adapters, so a text that merely begins with
  // "eth0" finds none.
  EXPECT_EQ(Manager().ApplyNetworkSettings(Adapter("eth0; reboot", "192.168.7.30")), 0);
  EXPECT_EQ(Manager().ApplyNetworkSettings(Adapter("eth0", "10.1.1.1")), 0);  // eth1 holds it
  EXPECT_EQ(root.ReadFile(store), before);
  EXPECT_TRUE(dryRun->commands.empty());
  // A text that is no address fails to start; the settings go back.
  NetAdapterInfo bad = Adapter("eth0", "192.168.7.40");
  // The one bits of this mask are not contiguous, so it has no prefix length. The request still
  // returns 1, unlike the refusals above.
  bad.subnetMask = "255.0.255.0";
  EXPECT_EQ(Manager().ApplyNetworkSettings(bad), 1);
  EXPECT_TRUE(dryRun->commands.empty());
  // DHCP is eth0's state from the fixture, so finding it again shows that the fixed address was
  // rolled back.
  EXPECT_TRUE(Manager().GetCurrentSettings().dhcp);
  // The computer name is taken only when the system can take it.
  Manager().SetStationName("bad name!");
  // Setting the station name does not pass it on; the next request does, here one asking for the
  // DHCP that eth0 already has.
  Manager().ApplyNetworkSettings(Adapter("eth0", "", true));
  EXPECT_EQ(dryRun->hostName, "ZIVUDID");
  Manager().SetStationName("SCANNER-2");
  Manager().ApplyNetworkSettings(Adapter("eth0", "", true));
  EXPECT_EQ(dryRun->hostName, "SCANNER-2");
  EXPECT_TRUE(IsDottedIPv4("0.0.0.0"));
  EXPECT_FALSE(IsDottedIPv4("256.1.1.1"));
  EXPECT_FALSE(IsDottedIPv4("1.1.1"));
  EXPECT_FALSE(IsDottedIPv4("1.1.1.1 "));
}

// The real backend, inside a network and host-name namespace of its own
// (the test runs itself again under "unshare"), on a veth pair.
TEST(NetworkNamespace, TheIpBackendAppliesAFixedAddress) {
  // The variable marks the inner run, which does the real work; the outer run only starts it and
  // judges its output.
  if (std::getenv("HALCYRA_IN_NETNS")) {
    ASSERT_EQ(RunProgram({"ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1"}).status, 0);
    ASSERT_EQ(RunProgram({"ip", "link", "set", "v1", "up"}).status, 0);
    HIpNetworkBackend ip;
    auto adapters = ip.ListAdapters();
    // A new network namespace also has a loopback interface, so a count of two means the list
    // leaves it out.
    ASSERT_EQ(adapters.size(), 2u);
    NetAdapterInfo s = Adapter("v0", "10.77.0.2");
    s.gateway = "10.77.0.1";
    int64_t process = 0;
    ASSERT_TRUE(ip.StartApply(s, process));
    int32_t code = -1;
    ASSERT_TRUE(ip.PollProcess(process, true, code));
    EXPECT_EQ(code, 0);
    adapters = ip.ListAdapters();
    auto v0 = std::find_if(adapters.begin(), adapters.end(), [](const NetAdapterInfo& a) { return a.adapterName == "v0"; });
    ASSERT_NE(v0, adapters.end());
    EXPECT_EQ(v0->ipAddress, "10.77.0.2");
    EXPECT_EQ(v0->subnetMask, "255.255.255.0");
    EXPECT_EQ(v0->gateway, "10.77.0.1");
    // The host name changed here belongs to the namespace, and the machine keeps its own.
    EXPECT_TRUE(ip.SetHostName("SCANNER-9"));
    EXPECT_EQ(ip.GetHostName(), "SCANNER-9");
    // A failing command is reported by its exit code.
    ASSERT_TRUE(ip.StartApply(Adapter("nosuch0", "10.78.0.2"), process));
    // Starting succeeds even for an adapter that does not exist; the failure shows only in the
    // exit code once the process has ended.
    ASSERT_TRUE(ip.PollProcess(process, true, code));
    EXPECT_NE(code, 0);
    return;
  }
  // Having both programs is not enough, since the system may still forbid namespaces or veth
  // pairs. A trial in a throwaway namespace decides whether to skip.
  if (!ProgramAvailable("unshare") || !ProgramAvailable("ip") ||
      RunProgram({"unshare", "-rnu", "ip", "link", "add", "v0", "type", "veth", "peer", "name", "v1"}).status != 0)
    GTEST_SKIP() << "no network namespace here";
  // readlink writes no terminating zero. The zeroed buffer and the byte held back from it provide
  // one.
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The options map the user to root and give new network and host-name namespaces. The filter
  // keeps the inner run to this test.
  ProgramResult r = RunProgram({"unshare", "-rnu", self, "--gtest_filter=NetworkNamespace.*"}, "", {"HALCYRA_IN_NETNS=1"}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  // Status 0 alone would also come from a run in which the filter matched nothing, so the count of
  // passed tests is checked too.
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

}  // namespace
