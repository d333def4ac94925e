/*
 * Holds JavaScript source as one C++ string constant, to be evaluated together with a proxy
 * script. Host tests compare text or IPv4 numbers, and the weekday, date and time tests share two
 * helpers: one takes the arguments apart and reads the clock once, the other compares inclusively
 * and wraps. So weekdayRange('FRI', 'MON') becomes 5 to 1 and matches Friday to Monday. Arguments
 * that make no sense give false instead of an exception. The native dnsResolve must report failure
 * as null, because isResolvable takes any other value as resolved.
 */
#pragma once
// The functions a proxy auto-configuration script may call, besides dnsResolve and
// myIpAddress, which the evaluator provides natively. alert() shows nothing.

namespace tiru::pac_eval {

// The text ends at the first )js" sequence, so the script must not contain one. In shExpMatch,
// escaping has to come before * and ? are translated, or the dots it inserts would be escaped too;
// "*.a.com" becomes ^.*\.a\.com$. In isInNet, >>> 0 turns the signed result of & into an unsigned
// number. dateRange builds keys from year, month (from 0) and day, with absent fields as 0:
// dateRange(15, 'DEC', 10, 'JAN') gives 1115 to 10, which wraps, so 20 December (1120) matches.
// timeRange(9, 17) compares hours 9 to 16, so it ends just before 17:00.
inline constexpr const char* kPacFunctions = R"js(
var __pacDays = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
var __pacMonths = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];

function __pacIpv4(text) {
  var parts = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(String(text));
  if (!parts) return null;
  var value = 0;
  for (var i = 1; i <= 4; i++) {
    var octet = Number(parts[i]);
    if (octet > 255) return null;
    value = value * 256 + octet;
  }
  return value;
}

// The optional trailing "GMT" picks universal time over local time.
function __pacArgs(args) {
  var list = Array.prototype.slice.call(args);
  var gmt = list.length > 0 && list[list.length - 1] === 'GMT';
  if (gmt) list.pop();
  var now = new Date();
  return {
    list: list,
    day: gmt ? now.getUTCDate() : now.getDate(),
    month: gmt ? now.getUTCMonth() : now.getMonth(),
    year: gmt ? now.getUTCFullYear() : now.getFullYear(),
    weekday: gmt ? now.getUTCDay() : now.getDay(),
    seconds: gmt ? now.getUTCHours() * 3600 + now.getUTCMinutes() * 60 + now.getUTCSeconds()
                 : now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds()
  };
}

// Inclusive at both ends; a range whose start lies after its end wraps around.
function __pacInRange(value, start, end) {
  return start <= end ? start <= value && value <= end : value >= start || value <= end;
}

function isPlainHostName(host) { return String(host).indexOf('.') < 0; }

function dnsDomainIs(host, domain) {
  host = String(host);
  domain = String(domain);
  return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}

function localHostOrDomainIs(host, hostdom) {
  host = String(host);
  hostdom = String(hostdom);
  return host === hostdom || hostdom.lastIndexOf(host + '.', 0) === 0;
}

function isResolvable(host) { return dnsResolve(String(host)) !== null; }

function dnsDomainLevels(host) { return String(host).split('.').length - 1; }

function convert_addr(ipchars) {
  var value = __pacIpv4(ipchars);
  return value === null ? 0 : value;
}

function isInNet(host, pattern, mask) {
  var address = __pacIpv4(host);
  if (address === null) {
    var resolved = dnsResolve(String(host));
    address = resolved === null ? null : __pacIpv4(resolved);
  }
  var base = __pacIpv4(pattern), bits = __pacIpv4(mask);
  if (address === null || base === null || bits === null) return false;
  return ((address & bits) >>> 0) === ((base & bits) >>> 0);
}

function shExpMatch(str, shexp) {
  var pattern = String(shexp).replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + pattern + '$').test(String(str));
}

function weekdayRange() {
  var a = __pacArgs(arguments);
  if (a.list.length < 1 || a.list.length > 2) return false;
  var start = __pacDays.indexOf(a.list[0]);
  var end = a.list.length > 1 ? __pacDays.indexOf(a.list[1]) : start;
  return start >= 0 && end >= 0 && __pacInRange(a.weekday, start, end);
}

// Each bound is a day (1 to 31), a month name and a year (above 31), or some of them;
// both bounds name the same fields.
function dateRange() {
  var a = __pacArgs(arguments);
  var n = a.list.length;
  if (n < 1 || n > 6 || (n > 1 && n % 2 !== 0)) return false;
  function fields(values) {
    var found = {};
    for (var i = 0; i < values.length; i++) {
      var value = values[i], month = __pacMonths.indexOf(value);
      var number = typeof value === 'number' && value % 1 === 0 ? value : NaN;
      if (month >= 0) found.month = month;
      else if (number >= 1 && number <= 31) found.day = number;
      else if (number > 31) found.year = number;
      else return null;
    }
    return found;
  }
  function key(date, shape) {
    return ('year' in shape ? date.year : 0) * 10000 + ('month' in shape ? date.month : 0) * 100 +
           ('day' in shape ? date.day : 0);
  }
  var start = fields(n === 1 ? a.list : a.list.slice(0, n / 2));
  var end = n === 1 ? start : fields(a.list.slice(n / 2));
  if (start === null || end === null) return false;
  if (Object.keys(start).sort().join() !== Object.keys(end).sort().join()) return false;
  return __pacInRange(key(a, start), key(start, start), key(end, start));
}

// timeRange(h1, h2) covers h1:00 up to h2:00; with minutes or seconds both ends are included.
function timeRange() {
  var a = __pacArgs(arguments);
  var v = a.list.map(Number);
  for (var i = 0; i < v.length; i++) if (isNaN(v[i])) return false;
  var hour = Math.floor(a.seconds / 3600), minute = Math.floor(a.seconds / 60);
  switch (v.length) {
    case 1: return hour === v[0];
    case 2: return __pacInRange(hour, v[0], v[1] - 1);
    case 4: return __pacInRange(minute, v[0] * 60 + v[1], v[2] * 60 + v[3]);
    case 6: return __pacInRange(a.seconds, v[0] * 3600 + v[1] * 60 + v[2], v[3] * 3600 + v[4] * 60 + v[5]);
    default: return false;
  }
}

function alert() {}
)js";

}  // namespace tiru::pac_eval
