#pragma once
// Turns a plain function of typed parameters into a command handler.
#include <concepts>
#include <expected>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/arg_spec.h"
#include "core/command_table.h"

namespace tiru {
namespace binding {

template <typename T, typename Variant>
struct is_alternative;
template <typename T, typename... Ts>
struct is_alternative<T, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<T, Ts> || ...)> {};

template <typename P>
decltype(auto) take(ArgValue& value) {
  using T = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<T, AppHandle>) {
    return *std::get<AppHandle*>(value);
  } else if constexpr (is_alternative<T, ArgValue>::value) {
    return std::get<T>(value);  // reference into the decoded argument
  } else {
    return *std::static_pointer_cast<T>(std::get<std::shared_ptr<void>>(value));  // managed state
  }
}

template <typename T>
struct is_expected : std::false_type {};
template <typename T, typename E>
struct is_expected<std::expected<T, E>> : std::true_type {};

// A record with its own JSON writer (found by argument-dependent lookup) skips the value tree.
template <typename V>
concept WritesJsonText = requires(const V& value) {
  { json_text(value) } -> std::same_as<std::string>;
};

template <typename T>
Reply value_reply(T&& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, RawBody>) return Reply::of_raw(std::move(value.bytes));
  else if constexpr (WritesJsonText<V>) return Reply::of_json_text(json_text(value));
  else if constexpr (std::is_same_v<V, JsonBytes>) return Reply::of_json(Json(value.bytes));
  else return Reply::of_json(Json(std::forward<T>(value)));
}

template <typename R>
Reply to_reply(R&& result) {
  using V = std::remove_cvref_t<R>;
  if constexpr (is_expected<V>::value) {
    if (!result) return Reply::of_error(std::move(result.error()));
    if constexpr (std::is_void_v<typename V::value_type>) return Reply::of_json(nullptr);
    else return value_reply(std::move(*result));
  } else {
    return value_reply(std::forward<R>(result));
  }
}

template <typename R, typename... P, std::size_t... I>
Reply call(R (*fn)(P...), std::vector<ArgValue>& args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    fn(take<P>(args[I])...);
    return Reply::of_json(nullptr);
  } else {
    return to_reply(fn(take<P>(args[I])...));
  }
}

template <typename F>
struct answer_of;
// The callback through which a deferred command answers: its argument is the command's result.
template <typename R>
struct answer_of<std::function<void(R)>> {
  using result = R;
};

template <typename... P, std::size_t... I>
void call_later(void (*fn)(P...), std::vector<ArgValue>& args, Resolver resolve, std::index_sequence<I...>) {
  using Answer = std::remove_cvref_t<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>>;
  using Result = typename answer_of<Answer>::result;
  fn(take<std::tuple_element_t<I, std::tuple<P...>>>(args[I])...,
     Answer([resolve = std::move(resolve)](Result result) { resolve(to_reply(std::move(result))); }));
}

}  // namespace binding

template <typename R, typename... P>
Handler bind_command(R (*fn)(P...)) {
  return [fn](std::vector<ArgValue>& args) -> Reply {
    return binding::call(fn, args, std::index_sequence_for<P...>{});
  };
}

// Binds a main-thread command that answers later: its last parameter is the callback
// `std::function<void(R)>` that it calls once with its result (R as for bind_command).
template <typename... P>
DeferredHandler bind_deferred_command(void (*fn)(P...)) {
  return [fn](std::vector<ArgValue>& args, Resolver resolve) {
    binding::call_later(fn, args, std::move(resolve), std::make_index_sequence<sizeof...(P) - 1>{});
  };
}

}  // namespace tiru
