// Function objects that bind an object to one of its member functions, so that
// widgets, timers and observer lists can call back into screens and game objects:
// an interface per arity with one call operation, an implementation holding the
// object and the member-function pointer, and function templates that make them.
// Holders keep them in an owning_ptr.
#pragma once

#include <utility>

// ---------------------------------------------------------------------------
// The owning pointer: a pointer and an owned flag. Giving it a new pointer deletes
// the old one when owned and different; giving it the pointer it already holds
// keeps it (and owns it when the new assignment does); destroying it deletes an
// owned pointer. Copying passes the pointer and its ownership to the copy.
template <class T>
class owning_ptr {
 public:
  owning_ptr() = default;
  explicit owning_ptr(T* p, bool owned = true) : m_bOwned(p != nullptr && owned), m_p(p) {}
  ~owning_ptr() { Drop(); }
  owning_ptr(owning_ptr&& other) noexcept : m_bOwned(other.m_bOwned), m_p(other.m_p) { other.Forget(); }
  owning_ptr& operator=(owning_ptr&& other) noexcept {
    if (this != &other) {
      reset(other.m_p, other.m_bOwned);
      other.Forget();
    }
    return *this;
  }
  owning_ptr(const owning_ptr&) = delete;
  owning_ptr& operator=(const owning_ptr&) = delete;

  void reset(T* p = nullptr, bool owned = true) {
    if (p == m_p) {
      if (owned && p) m_bOwned = true;
      return;
    }
    Drop();
    m_p = p;
    m_bOwned = p != nullptr && owned;
  }
  // Gives the pointer up without deleting it.
  T* release() {
    T* p = m_p;
    Forget();
    return p;
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  bool owns() const { return m_bOwned; }

 private:
  void Drop() {
    if (m_bOwned) delete m_p;
    Forget();
  }
  void Forget() {
    m_p = nullptr;
    m_bOwned = false;
  }
  bool m_bOwned = false;
  T* m_p = nullptr;
};

// ---------------------------------------------------------------------------
// The interfaces.

class callback_base {
 public:
  virtual ~callback_base() = default;
  virtual void operator()() = 0;
};

template <class A, class R>
class function_1param_interface {
 public:
  using argument_type = A;
  using result_type = R;
  virtual ~function_1param_interface() = default;
  virtual R operator()(A a) = 0;
};

template <class A, class B, class R>
class function_2param_interface {
 public:
  using first_argument_type = A;
  using second_argument_type = B;
  using result_type = R;
  virtual ~function_2param_interface() = default;
  virtual R operator()(A a, B b) = 0;
};

template <class A, class B, class C, class R>
class function_3param_interface {
 public:
  using first_argument_type = A;
  using second_argument_type = B;
  using third_argument_type = C;
  using result_type = R;
  virtual ~function_3param_interface() = default;
  virtual R operator()(A a, B b, C c) = 0;
};

// ---------------------------------------------------------------------------
// The implementations: the member function called on the stored object.

template <class T, class M>
class bound_member {
 protected:
  bound_member(T* obj, M fn) : m_pObj(obj), m_pFn(fn) {}
  template <class... A>
  decltype(auto) Call(A&&... args) {
    return (m_pObj->*m_pFn)(std::forward<A>(args)...);
  }

 private:
  T* m_pObj;
  M m_pFn;
};

template <class T, class M = void (T::*)()>
class callback_obj_impl : public callback_base, private bound_member<T, M> {
 public:
  callback_obj_impl(T* obj, M fn) : bound_member<T, M>(obj, fn) {}
  void operator()() override { this->Call(); }
};

template <class I, class T, class M>
class function_1param_impl : public I, private bound_member<T, M> {
 public:
  using A = typename I::argument_type;
  using R = typename I::result_type;
  function_1param_impl(T* obj, M fn) : bound_member<T, M>(obj, fn) {}
  R operator()(A a) override { return static_cast<R>(this->Call(std::forward<A>(a))); }
};

// Returns the member's result, converted to the interface's (a bool widens to int).
template <class I, class T, class M>
class function_2param_impl : public I, private bound_member<T, M> {
 public:
  using A = typename I::first_argument_type;
  using B = typename I::second_argument_type;
  using R = typename I::result_type;
  function_2param_impl(T* obj, M fn) : bound_member<T, M>(obj, fn) {}
  R operator()(A a, B b) override { return static_cast<R>(this->Call(std::forward<A>(a), std::forward<B>(b))); }
};

template <class I, class T, class M>
class function_2param_impl_no_return : public I, private bound_member<T, M> {
 public:
  using A = typename I::first_argument_type;
  using B = typename I::second_argument_type;
  using R = typename I::result_type;
  function_2param_impl_no_return(T* obj, M fn) : bound_member<T, M>(obj, fn) {}
  R operator()(A a, B b) override {
    this->Call(std::forward<A>(a), std::forward<B>(b));
    return R();
  }
};

template <class I, class T, class M>
class function_3param_impl_noreturn : public I, private bound_member<T, M> {
 public:
  using A = typename I::first_argument_type;
  using B = typename I::second_argument_type;
  using C = typename I::third_argument_type;
  using R = typename I::result_type;
  function_3param_impl_noreturn(T* obj, M fn) : bound_member<T, M>(obj, fn) {}
  R operator()(A a, B b, C c) override {
    this->Call(std::forward<A>(a), std::forward<B>(b), std::forward<C>(c));
    return R();
  }
};

// ---------------------------------------------------------------------------
// The function templates that make them (the caller owns the result).

template <class T>
callback_base* make_callback(T* obj, void (T::*fn)()) {
  return new callback_obj_impl<T>(obj, fn);
}

template <class I, class T, class M>
I* make_function_1param(T* obj, M fn) {
  return new function_1param_impl<I, T, M>(obj, fn);
}

template <class I, class T, class M>
I* make_function_2param(T* obj, M fn) {
  return new function_2param_impl<I, T, M>(obj, fn);
}

template <class I, class T, class M>
I* make_function_2param_no_return(T* obj, M fn) {
  return new function_2param_impl_no_return<I, T, M>(obj, fn);
}

template <class I, class T, class M>
I* make_function_3param_noreturn(T* obj, M fn) {
  return new function_3param_impl_noreturn<I, T, M>(obj, fn);
}
