#pragma once
// A two-word callback: an unowned object pointer and a stub that calls one operation on it.
// Cheap to copy and store; whoever binds it keeps the object alive while it can be called.
#include <QMetaType>
#include <QVariant>

#include <type_traits>
#include <utility>

template <typename Signature>
class Fn;

namespace FnDetail {
template <typename M>
struct MemberClass;
template <typename C, typename F>
struct MemberClass<F C::*>
{
    using type = C;
};
} // namespace FnDetail

template <typename R, typename... Args>
class Fn<R(Args...)>
{
public:
    using Stub = R (*)(void *, Args...);

    constexpr Fn() = default;
    constexpr Fn(void *object, Stub stub)
        : m_object(object)
        , m_stub(stub)
    {}

    // Fn<void(int)>::bind<&Provider::loadPos>(provider)
    template <auto Method, typename T>
    static Fn bind(T *object)
    {
        return Fn(const_cast<void *>(static_cast<const void *>(object)), &stub<Method, T>);
    }

    // The stub that calls Method on an object of class T.
    template <auto Method, typename T = typename FnDetail::MemberClass<decltype(Method)>::type>
    static R stub(void *object, Args... args)
    {
        return (static_cast<T *>(object)->*Method)(std::forward<Args>(args)...);
    }

    R operator()(Args... args) const
    {
        if (!m_stub)
            return R();
        return m_stub(m_object, std::forward<Args>(args)...);
    }

    bool isEmpty() const { return m_stub == nullptr; }
    explicit operator bool() const { return m_stub != nullptr; }

private:
    void *m_object = nullptr;
    Stub m_stub = nullptr;
};

// A handler for one value; a value and its handler travel together through queued calls.
using FnVariant = Fn<void(const QVariant &)>;
Q_DECLARE_METATYPE(FnVariant)

// Registers "FnVariant" for queued calls; cheap after the first call.
inline int registerFnVariantType()
{
    static const int id = qRegisterMetaType<FnVariant>("FnVariant");
    return id;
}

namespace FnDetail {
template <typename Arg>
void variantStub(void *typed, const QVariant &value)
{
    using T = std::decay_t<Arg>;
    const auto &callback = *static_cast<const Fn<void(Arg)> *>(typed);
    if (callback.isEmpty())
        return;
    // A value that cannot be converted becomes T's default: the null rectangle, 0.0.
    if (value.userType() == qMetaTypeId<T>())
        callback(value.value<T>());
    else
        callback(value.canConvert<T>() ? value.value<T>() : T());
}
} // namespace FnDetail

// Lets an FnVariant feed a typed callback such as Fn<void(const QRect &)> or Fn<void(double)>.
// The typed callback is referred to by address and must outlive every copy of the result.
template <typename Arg>
FnVariant variantAdapter(const Fn<void(Arg)> *typed)
{
    return FnVariant(const_cast<Fn<void(Arg)> *>(typed), &FnDetail::variantStub<Arg>);
}
