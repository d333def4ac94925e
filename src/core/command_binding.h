#pragma once
// Builds command rows from plain functions of typed parameters. Each argument spec is checked
// against its parameter when the row is compiled, and the reply form comes from the return type.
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

// The parameters and result of a function pointer or of a lambda's call operator.
template <typename F>
struct signature : signature<decltype(&F::operator())> {};
template <typename R, typename... P>
struct signature<R (*)(P...)> {
  using result = R;
  using params = std::tuple<P...>;
};
template <typename C, typename R, typename... P>
struct signature<R (C::*)(P...) const> : signature<R (*)(P...)> {};
template <typename C, typename R, typename... P>
struct signature<R (C::*)(P...)> : signature<R (*)(P...)> {};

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
    return *std::static_pointer_cast<T>(std::get<std::shared_ptr<void>>(value));  // managed state, decoded record
  }
}

// Each spec decodes to exactly the type its parameter takes; checked when the row compiles.
template <typename Params, typename... A, std::size_t... I>
constexpr bool specs_fit(std::index_sequence<I...>) {
  return (std::is_same_v<std::remove_cvref_t<std::tuple_element_t<I, Params>>, A> && ...);
}

template <typename Params, typename... A>
constexpr void check_specs() {
  static_assert(std::tuple_size_v<Params> == sizeof...(A), "a command row needs one argument spec per parameter");
  static_assert(specs_fit<Params, A...>(std::index_sequence_for<A...>{}),
                "an argument spec's kind does not decode to its parameter's type");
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

template <typename V>
constexpr ReplyForm value_form() {
  if constexpr (std::is_void_v<V>) return ReplyForm::null;
  else if constexpr (std::is_same_v<V, RawBody>) return ReplyForm::raw;
  else if constexpr (std::is_same_v<V, JsonBytes>) return ReplyForm::json_bytes;
  else return ReplyForm::json;
}

template <typename R>
constexpr ReplyForm reply_form() {
  if constexpr (is_expected<R>::value) return value_form<typename R::value_type>();
  else return value_form<R>();
}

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
    if (!result) return Reply::of_error(CommandError::of_command(std::move(result.error())));
    if constexpr (std::is_void_v<typename V::value_type>) return Reply::of_json(nullptr);
    else return value_reply(std::move(*result));
  } else {
    return value_reply(std::forward<R>(result));
  }
}

template <typename F, std::size_t... I>
Reply call(const F& fn, std::vector<ArgValue>& args, std::index_sequence<I...>) {
  using S = signature<F>;
  if constexpr (std::is_void_v<typename S::result>) {
    fn(take<std::tuple_element_t<I, typename S::params>>(args[I])...);
    return Reply::of_json(nullptr);
  } else {
    return to_reply(fn(take<std::tuple_element_t<I, typename S::params>>(args[I])...));
  }
}

template <typename F>
struct answer_of;
// The callback through which a deferred command answers: its argument is the command's result.
template <typename R>
struct answer_of<std::function<void(R)>> {
  using result = R;
};

template <typename Params>
using last_of = std::remove_cvref_t<std::tuple_element_t<std::tuple_size_v<Params> - 1, Params>>;

template <typename Params, std::size_t... I>
using leading = std::tuple<std::tuple_element_t<I, Params>...>;

template <typename Params, std::size_t... I>
auto leading_of(std::index_sequence<I...>) -> leading<Params, I...>;

template <typename F, std::size_t... I>
void call_later(const F& fn, std::vector<ArgValue>& args, Resolver resolve, std::index_sequence<I...>) {
  using Params = typename signature<F>::params;
  using Answer = last_of<Params>;
  using Result = typename answer_of<Answer>::result;
  fn(take<std::tuple_element_t<I, Params>>(args[I])...,
     Answer([resolve = std::move(resolve)](Result result) { resolve(to_reply(std::move(result))); }));
}

}  // namespace binding

// A row that runs `fn` with its decoded arguments, on the main context or on the pool.
template <typename F, typename... A>
CommandRow command(std::string name, RunMode mode, F fn, TypedArg<A>... args) {
  using S = binding::signature<F>;
  binding::check_specs<typename S::params, A...>();
  Handler run = [fn](std::vector<ArgValue>& values) -> Reply {
    return binding::call(fn, values, std::index_sequence_for<A...>{});
  };
  return CommandRow{std::move(name), {std::move(args)...}, mode, std::move(run), std::nullopt, nullptr,
                    binding::reply_form<typename S::result>()};
}

// A main-thread row whose function answers later: its last parameter is the callback
// `std::function<void(R)>` that it calls once with its result (R as for `command`).
template <typename F, typename... A>
CommandRow command_answered_later(std::string name, F fn, TypedArg<A>... args) {
  using Params = typename binding::signature<F>::params;
  using Leading = decltype(binding::leading_of<Params>(std::make_index_sequence<std::tuple_size_v<Params> - 1>{}));
  binding::check_specs<Leading, A...>();
  using Result = typename binding::answer_of<binding::last_of<Params>>::result;
  DeferredHandler later = [fn](std::vector<ArgValue>& values, Resolver resolve) {
    binding::call_later(fn, values, std::move(resolve), std::index_sequence_for<A...>{});
  };
  return CommandRow{std::move(name), {std::move(args)...}, RunMode::main, nullptr, std::nullopt, std::move(later),
                    binding::reply_form<Result>()};
}

// A command of the framework itself ("plugin:<plugin>|<command>"): it runs on the main context,
// and only for the windows that the configuration grants it to.
template <typename F, typename... A>
CommandRow framework_command(std::string_view plugin, std::string_view name, F fn, TypedArg<A>... args) {
  CommandRow row = command(framework_command_name(plugin, name), RunMode::main, std::move(fn), std::move(args)...);
  row.callers = Callers::granted_windows;
  return row;
}

// A framework command whose work (network, disk) runs on the pool.
template <typename F, typename... A>
CommandRow framework_pool_command(std::string_view plugin, std::string_view name, F fn, TypedArg<A>... args) {
  CommandRow row = command(framework_command_name(plugin, name), RunMode::task_pool, std::move(fn), std::move(args)...);
  row.callers = Callers::granted_windows;
  return row;
}

template <typename F, typename... A>
CommandRow framework_command_answered_later(std::string_view plugin, std::string_view name, F fn,
                                            TypedArg<A>... args) {
  CommandRow row = command_answered_later(framework_command_name(plugin, name), std::move(fn), std::move(args)...);
  row.callers = Callers::granted_windows;
  return row;
}

}  // namespace tiru
