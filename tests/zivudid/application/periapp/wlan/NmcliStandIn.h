#pragma once
// A stand-in for the host's nmcli: it records each call's arguments and
// answers with nmcli's terse output from files of its folder.
#include <filesystem>
#include <fstream>
#include <string>

// Access points as "nmcli -t -f IN-USE,SSID,MODE,SIGNAL,SECURITY,RATE
// device wifi list" prints them: one network on two of them, a hidden one.
inline const char* const kAir =
    "*:Clinic\\:5G:Infra:78:WPA2:270 Mbit/s\n"
    " :Clinic\\:5G:Infra:81:WPA2:130 Mbit/s\n"
    " :VETP02-0042:Infra:65::54 Mbit/s\n"
    " :Old-WEP:Infra:30:WEP:54 Mbit/s\n"
    " :Staff:Infra:55:WPA1 WPA2 802.1X:130 Mbit/s\n"
    " :Legacy:Infra:12:WPA1:54 Mbit/s\n"
    " ::Infra:20:WPA2:54 Mbit/s\n"
    " :Field:Ad-Hoc:15:--:11 Mbit/s\n";

// The stand-in keeps its connections in files of the folder: "connections"
// (NAME:TYPE lines), "ssid.NAME", "priority.NAME" (autoconnect priority, 0
// when absent), "address" (given to a joined interface).
// "fail-up", "fail-scan" and "fail-edit" make those commands fail.
inline std::string StandInScript(const std::string& dir) {
  return "d='" + dir + "'\n" + R"sh(printf '%s\n' "$*" >> "$d/calls"
case "$*" in
  "-t -f NAME,TYPE connection show") cat "$d/connections" ;;
  "-t -f 802-11-wireless.ssid,connection.autoconnect-priority connection show id "*)
    printf '802-11-wireless.ssid:%s\n' "$(sed 's/:/\\:/g' "$d/ssid.$7")"
    printf 'connection.autoconnect-priority:%s\n' "$(cat "$d/priority.$7" 2>/dev/null || echo 0)" ;;
  "connection modify id "*" connection.autoconnect-priority "*) printf '%s' "$6" > "$d/priority.$4" ;;
  "-t -f IN-USE,SSID,MODE,SIGNAL,SECURITY,RATE device wifi list --rescan no ifname wlan0") cat "$d/air" 2>/dev/null ;;
  "-t -f SSID device wifi list --rescan yes ifname wlan0") [ ! -e "$d/fail-scan" ] || exit 1 ;;
  "connection add type wifi con-name "*)
    name=$(printf '%s' "$6" | sed 's/:/\\:/g')
    printf '%s:802-11-wireless\n' "$name" >> "$d/connections"; printf '%s' "${10}" > "$d/ssid.$6" ;;
  "connection edit id "*) cat >> "$d/stdin"; [ ! -e "$d/fail-edit" ] || exit 1 ;;
  "connection delete id "*)
    name=$(printf '%s' "$4" | sed 's/:/\\:/g')
    grep -qxF "$name:802-11-wireless" "$d/connections" || exit 10
    grep -vxF "$name:802-11-wireless" "$d/connections" > "$d/kept"; mv "$d/kept" "$d/connections" ;;
  "-w 30 connection up id "*" ifname wlan0")
    [ ! -e "$d/fail-up" ] || exit 4
    printf 'IP4.ADDRESS[1]:%s/24\nIP4.GATEWAY:192.168.50.1\n' "$(cat "$d/address")" > "$d/shown" ;;
  "device disconnect wlan0") rm -f "$d/shown" ;;
  "-t -f IP4.ADDRESS,IP4.GATEWAY device show wlan0") cat "$d/shown" 2>/dev/null || echo 'IP4.GATEWAY:' ;;
  *) exit 2 ;;
esac
)sh";
}


// The host the stand-in answers for, in `dir`: a net folder with the
// wireless wlan0 (its hardware address) and eth0; the air above; a wired
// connection and the Wi-Fi profile "Clinic:5G"; the address a join gets.
inline void WriteNmcliWorld(const std::string& dir) {
  std::filesystem::create_directories(dir + "/net/wlan0/wireless");
  std::filesystem::create_directories(dir + "/net/eth0");
  std::ofstream(dir + "/net/wlan0/address") << "00:16:3e:5a:1e:01\n";
  std::ofstream(dir + "/air") << kAir;
  std::ofstream(dir + "/connections") << "Wired connection 1:802-3-ethernet\nClinic\\:5G:802-11-wireless\n";
  std::ofstream(dir + "/ssid.Clinic:5G") << "Clinic:5G";
  std::ofstream(dir + "/address") << "192.168.50.20";
}
